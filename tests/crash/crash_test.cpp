// Crash reports: the endpoint's name, the envelope, what scrubbing takes out, and the crash file
// a signal leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "src/crash/crash_file.h"
#include "src/crash/dsn.h"
#include "src/crash/envelope.h"
#include "src/crash/scrub.h"
#include "tests/update/fixture.h"

namespace tt::crash {
namespace {

TEST(Dsn, EnvelopeAddressAndRefusals) {
  auto dsn = parse_dsn("https://0123456789abcdef0123456789abcdef@reports.example.com/sub/1000000000000001");
  ASSERT_TRUE(dsn) << dsn.error();
  EXPECT_EQ(dsn->envelope_url, "https://reports.example.com/sub/api/1000000000000001/envelope/");
  EXPECT_EQ(dsn->public_key, "0123456789abcdef0123456789abcdef");
  for (const char* bad : {"", "https://reports.example.com/1", "https://ABCDEF0123456789abcdef0123456789@h/1",
                          "ftp://0123456789abcdef0123456789abcdef@h/1", "https://0123456789abcdef0123456789abcdef@h/x"})
    EXPECT_FALSE(parse_dsn(bad)) << bad;
}

TEST(Envelope, HeaderThenItemsWithTheirLengths) {
  std::string text = envelope_text({{"event_id", "e1"}}, {{"event", {{"message", "ä"}}}, {"session", {{"sid", "s"}}}});
  EXPECT_EQ(text,
            "{\"event_id\":\"e1\"}\n{\"length\":16,\"type\":\"event\"}\n{\"message\":\"ä\"}\n"
            "{\"length\":11,\"type\":\"session\"}\n{\"sid\":\"s\"}\n");
  EXPECT_EQ(random_id().size(), 32u);
  EXPECT_NE(random_id(), random_id());
  EXPECT_EQ(utc_text(1766743200123), "2025-12-26T10:00:00.123Z");
}

TEST(Scrub, NoTokenCodeVerifierTitleOrScreenshotPath) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"GET /callback?code=abc123&state=xyz", "GET /callback?code=[Filtered]&state=[Filtered]"},
      {"token=t0k&code_verifier=v3r", "token=[Filtered]&code_verifier=[Filtered]"},
      {"Authorization: Bearer eyJhbGciOi.x-y_z", "Authorization: Bearer [Filtered]"},
      {R"({"access_token":"a\"b","expires_in":3600})", R"({"access_token":"[Filtered]","expires_in":3600})"},
      {"failed on /home/u/.local/share/ai.morvik.tovarin.time/shots/2026/a.jpg today", "failed on [screenshot] today"},
      {"nothing secret here", "nothing secret here"},
  };
  for (const auto& [in, out] : texts) EXPECT_EQ(scrub_text(in), out) << in;
  auto event = scrub({{"message", "ok"},
                      {"extra", {{"window_title", "Bank — Private"}, {"refresh_token", "r"}, {"list", {"code=1"}}}}});
  EXPECT_EQ(event["extra"]["window_title"], "[Filtered]");
  EXPECT_EQ(event["extra"]["refresh_token"], "[Filtered]");
  EXPECT_EQ(event["extra"]["list"][0], "code=[Filtered]");
  EXPECT_EQ(event["message"], "ok");
}

TEST(CrashFile, ASignalLeavesAPrivateFileThatReadsBackAsAFatalEvent) {
  update::testing::TempDir dir;
  const auto file = dir.path / "crash-report.txt";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::umask(0);
    install_crash_handler(file, "tovarin-time@1.0.45", "production", "sid1", 1766743200000);
    ::raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);  // the signal still ends the process
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto crash = read_crash_file(file);
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->release, "tovarin-time@1.0.45");
  EXPECT_EQ(crash->session, "sid1");
  EXPECT_EQ(crash->signal, SIGSEGV);
  EXPECT_FALSE(crash->frames.empty());
  auto event = crash_event(*crash);
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "SIGSEGV");
  EXPECT_EQ(event["release"], "tovarin-time@1.0.45");

  update::testing::write_file(file, "not a crash file\n");
  EXPECT_FALSE(read_crash_file(file));
  std::filesystem::remove(file);
  std::filesystem::create_symlink("/etc/passwd", file);
  EXPECT_FALSE(read_crash_file(file));
}

}  // namespace
}  // namespace tt::crash
