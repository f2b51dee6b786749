#include "src/crash/client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "src/auth/http.h"
#include "src/crash/crash_file.h"
#include "src/crash/scrub.h"

namespace tt::crash {

namespace {

constexpr std::size_t kBreadcrumbs = 30;
constexpr int kForwardedPerRun = 20;

}  // namespace

CrashClient::CrashClient(ClientSettings settings, Dsn dsn)
    : settings_(std::move(settings)), dsn_(std::move(dsn)), session_id_(random_id()), started_ms_(now_ms()) {}

Result<std::shared_ptr<CrashClient>> CrashClient::start(ClientSettings settings) {
  auto dsn = parse_dsn(settings.dsn);
  if (!dsn) return fail(dsn.error());
  std::error_code error;
  if (!std::filesystem::exists(settings.data_dir, error)) {
    std::filesystem::create_directories(settings.data_dir, error);
    ::chmod(settings.data_dir.c_str(), 0700);
  }
  std::shared_ptr<CrashClient> client(new CrashClient(std::move(settings), std::move(*dsn)));
  install_crash_handler(client->settings_.data_dir / kCrashFileName, client->settings_.release,
                        client->settings_.environment, client->session_id_, client->started_ms_);
  std::thread([client] { client->send_pending_crash_and_session(); }).detach();
  return client;
}

Json CrashClient::session(const std::string& status, bool init) const {
  return {{"sid", session_id_},
          {"init", init},
          {"started", utc_text(started_ms_)},
          {"timestamp", utc_text(now_ms())},
          {"status", status},
          {"errors", errors_.load()},
          {"duration", static_cast<double>(now_ms() - started_ms_) / 1000.0},
          {"attrs", {{"release", settings_.release}, {"environment", settings_.environment}}}};
}

Json CrashClient::base_event(const std::string& platform, const std::string& level) const {
  Json event = {{"event_id", random_id()},
                {"timestamp", utc_text(now_ms())},
                {"platform", platform},
                {"level", level},
                {"release", settings_.release},
                {"environment", settings_.environment},
                {"contexts", {{"os", {{"name", "Linux"}}}}}};
  std::lock_guard lock(mutex_);
  if (!breadcrumbs_.empty()) event["breadcrumbs"] = {{"values", Json(breadcrumbs_)}};
  return event;
}

void CrashClient::send_pending_crash_and_session() const {
  const auto file = settings_.data_dir / kCrashFileName;
  if (auto crash = read_crash_file(file)) {
    std::vector<Item> items{{"event", scrub(crash_event(*crash))}};
    if (!crash->session.empty()) {
      items.push_back({"session",
                       {{"sid", crash->session},
                        {"init", false},
                        {"started", utc_text(crash->started_ms)},
                        {"timestamp", utc_text(crash->crashed_ms)},
                        {"status", "crashed"},
                        {"errors", 1},
                        {"attrs", {{"release", crash->release}, {"environment", crash->environment}}}}});
    }
    // Kept for the next start when the service cannot be reached.
    if (send(items)) ::unlink(file.c_str());
  } else {
    ::unlink(file.c_str());
  }
  (void)send({{"session", session("ok", true)}});
}

void CrashClient::forward_envelope(const Json& page_event) {
  if (!page_event.is_object() || forwarded_.fetch_add(1) >= kForwardedPerRun) return;
  Json event = base_event("javascript", "error");
  for (const char* key : {"exception", "message", "tags"})
    if (page_event.contains(key)) event[key] = page_event[key];
  errors_.fetch_add(1);
  send_later({{"event", scrub(event)}, {"session", session("ok", false)}});
}

void CrashClient::add_breadcrumb(const Json& breadcrumb) {
  if (!breadcrumb.is_object()) return;
  std::lock_guard lock(mutex_);
  breadcrumbs_.push_back(scrub(breadcrumb));
  if (breadcrumbs_.size() > kBreadcrumbs) breadcrumbs_.pop_front();
}

void CrashClient::claim_signals() const { claim_crash_signals(); }

// Quitting waits for this at most two seconds.
void CrashClient::end_session() { (void)send({{"session", session("exited", false)}}, std::chrono::milliseconds(2000)); }

void CrashClient::send_later(std::vector<Item> items) const {
  auto self = shared_from_this();
  std::thread([self, items = std::move(items)] { (void)self->send(items); }).detach();
}

Status CrashClient::send(const std::vector<Item>& items, std::chrono::milliseconds limit) const {
  Json header = {{"sent_at", utc_text(now_ms())}, {"dsn", dsn_.text}};
  if (!items.empty() && items[0].type == "event") header["event_id"] = items[0].payload.value("event_id", "");
  auth::HttpRequest request{"POST", dsn_.envelope_url, {"Content-Type: text/plain;charset=UTF-8"}, envelope_text(header, items)};
  auth::HttpLimits limits;
  limits.connect = std::min(limit, std::chrono::milliseconds(3000));
  limits.total = limit;
  limits.max_body = 64 * 1024;
  auto response = auth::http_send(request, limits);
  if (!response) return fail(response.error());
  if (response->status < 200 || response->status > 299)
    return fail("The crash-report service answered " + auth::status_text(response->status) + ".");
  return {};
}

}  // namespace tt::crash
