/*
 * Checks entry links in two stages. The first tests parse a link alone and compare either its JSON
 * record or the exact refusal reason. The fixture tests then pass links to handle_deep_link in a
 * fake application, where an accepted link is kept until take_entry_link collects it and an
 * entry:link event tells the window about it. An open entry form delays that event, and a missing
 * session discards the link.
 */
#include "src/shell/deep_links.h"

#include <gtest/gtest.h>

#include <sstream>

#include "src/commands/entry_form_commands.h"
#include "src/shell/setup.h"
#include "tests/commands/dispatch_fixture.h"

namespace tt::shell {
namespace {

// The records also pin the defaults: a missing activity becomes null, but a missing project and
// missing notes become empty strings. The scheme matches in any letter case, %2B86400 decodes to
// +86400, which is the highest accepted value, and a bad later day leaves the earlier one in
// force. Project values that are empty, 65 characters long or contain a dot are ignored without
// refusing the link.
TEST(DeepLink, AcceptedLinksAndTheirRecords) {
  struct Case {
    std::string link;
    std::string record;
  };
  const std::string n600(600, 'n');
  std::string multi;
  // Each character takes two bytes in UTF-8, so the text has 501 characters in 1002 bytes. The cut
  // must count characters: 500 of them leave 1000 bytes, whereas a cut at 500 bytes would leave
  // only 250.
  for (int i = 0; i < 501; ++i) multi += "\xC3\xA9";  // é
  const Case cases[] = {
      {"tovarin-time://entry?day=2025-03-04&seconds=3600&notes=Call&project=p_1",
       R"({"activity_id":null,"day":"2025-03-04","notes":"Call","project_id":"p_1","seconds":3600})"},
      {"TOVARIN-TIME://entry/?day=2024-02-29&seconds=%2B86400&activity=a-2",
       R"({"activity_id":"a-2","day":"2024-02-29","notes":"","project_id":"","seconds":86400})"},
      {"tovarin-time://entry?seconds=0&day=2025-01-31&notes=a+b%26c%3Cb%3E",
       R"({"activity_id":null,"day":"2025-01-31","notes":"a b&c<b>","project_id":"","seconds":0})"},
      {"tovarin-time://entry?day=2025-01-01&seconds=1&project=&project=" + std::string(65, 'p') + "&project=a.b",
       R"({"activity_id":null,"day":"2025-01-01","notes":"","project_id":"","seconds":1})"},
      {"tovarin-time://entry?day=2025-01-01&day=bad&seconds=1&other=x#frag",
       R"({"activity_id":null,"day":"2025-01-01","notes":"","project_id":"","seconds":1})"},
      {"tovarin-time://entry?day=2025-01-01&seconds=1&notes=" + n600,
       R"({"activity_id":null,"day":"2025-01-01","notes":")" + std::string(500, 'n') + R"(","project_id":"","seconds":1})"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_entry_link(c.link);
    ASSERT_TRUE(parsed) << c.link << ": " << parsed.error();
    EXPECT_EQ(hand_over_json(*parsed), c.record) << c.link;
  }
  auto cut = parse_entry_link("tovarin-time://entry?day=2025-01-01&seconds=1&notes=" + multi);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->notes.size(), 1000u) << "500 characters, never half of one";
}

// The reasons are compared word for word, because handle_deep_link prints them after its own
// prefix. Unlike the scheme, the host is case-sensitive. Days must exist in the calendar, so
// 2025-02-29 fails while 2024-02-29 passes above, and a full-width digit does not count as a
// digit. A bare + in seconds is a form-encoded space, and a bad second value for seconds refuses
// the link even after a valid 60.
TEST(DeepLink, EveryRejection) {
  struct Case {
    std::string link;
    std::string why;
  };
  const Case cases[] = {
      {"", "the link is not of the scheme tovarin-time"},
      {"https://entry?day=2025-03-04&seconds=1", "the link is not of the scheme tovarin-time"},
      {"tovarin-time:entry?day=2025-03-04&seconds=1", "the link has no host"},
      {"tovarin-time://ENTRY?day=2025-03-04&seconds=1", "the link's host is not entry"},
      {"tovarin-time://other?day=2025-03-04&seconds=1", "the link's host is not entry"},
      {"tovarin-time://user@entry?day=2025-03-04&seconds=1", "the link's host is not entry"},
      {"tovarin-time://entry/x?day=2025-03-04&seconds=1", "the link's path is not empty"},
      {"tovarin-time://entry?seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025-3-04&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025/03/04&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025-02-29&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025-04-31&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025-13-01&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025-00-10&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=%EF%BC%92025-01-01&seconds=1", "the link has no valid day"},
      {"tovarin-time://entry?day=2025-03-04", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=86401", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=-1", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=1.5", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=+", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=99999999999", "the link has no valid seconds"},
      {"tovarin-time://entry?day=2025-03-04&seconds=60&seconds=x", "the link has no valid seconds"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_entry_link(c.link);
    ASSERT_FALSE(parsed) << c.link;
    EXPECT_EQ(parsed.error(), c.why) << c.link;
  }
}

class Links : public ::testing::Test, public commands::testing::ShellFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_store());
    ASSERT_TRUE(db->with([](db::Connection& c) { return db::meta_set(c, "setting:onboarding_done", "1"); }));
    app.add_window(fw::WindowOptions{.label = "main", .visible = false});
    sign_in_as(true);
  }
  // Counts over the application's whole event list, so the expected numbers in a test are running
  // totals.
  int link_events() {
    int n = 0;
    for (const auto& e : app.events()) n += e.event == "entry:link";
    return n;
  }
  std::ostringstream errors;
};

TEST_F(Links, AcceptedLinkWaitsForTheOpenFormAndABadOneIsReportedOnce) {
  handle_deep_link(app, "tovarin-time://entry?day=2025-03-04&seconds=3600&notes=Call&project=p_1", errors);
  EXPECT_EQ(link_events(), 1);
  EXPECT_TRUE(*app.fake_window("main")->is_visible());

  // The refused link must not disturb the one already waiting: no event is added, and the take
  // below still returns the record for 2025-03-04.
  handle_deep_link(app, "tovarin-time://entry?day=2025-02-29&seconds=1", errors);
  EXPECT_EQ(errors.str(), "a link was refused: the link has no valid day\n");
  EXPECT_EQ(link_events(), 1);
  EXPECT_EQ(call("take_entry_link").payload,
            R"({"activity_id":null,"day":"2025-03-04","notes":"Call","project_id":"p_1","seconds":3600})");

  // With the form open the link is stored silently. Hiding the form sends the delayed event, which
  // raises the total from 1 to 2.
  ASSERT_TRUE(call("show_entry_form", {{"payload", "{}"}}).ok);
  handle_deep_link(app, "tovarin-time://entry?day=2025-03-05&seconds=60", errors);
  EXPECT_EQ(link_events(), 1) << "the open form is not replaced";
  ASSERT_TRUE(call("hide_entry_form").ok);
  EXPECT_EQ(link_events(), 2) << "told once the form closed";
  EXPECT_EQ(call("take_entry_link").payload.get<std::string>().find("2025-03-05") != std::string::npos, true);
}

// Signing in afterwards must not revive the link. Nothing was stored, no event went out, and the
// drop is not reported as an error either.
TEST_F(Links, SignedOutLinksAreDroppedForGood) {
  sign_in_as(false);
  handle_deep_link(app, "tovarin-time://entry?day=2025-03-04&seconds=1", errors);
  sign_in_as(true);
  EXPECT_TRUE(call("take_entry_link").payload.is_null());
  EXPECT_EQ(link_events(), 0);
  EXPECT_TRUE(errors.str().empty());
}

}  // namespace
}  // namespace tt::shell
