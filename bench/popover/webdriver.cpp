/*
 * Drives a browser session over HTTP: a child WebKitWebDriver process listens on a loopback port,
 * and each command is one JSON request to it. Starting picks the port, spawns the child, waits
 * until it answers and then creates the session, whose id goes into the path of later commands.
 * Scripts run in whichever window was switched to last, so a window has to be opened before a
 * script is executed.
 */
#include "bench/popover/webdriver.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace tt::bench {
namespace {

// The port is left at 0 in the bind, so the kernel picks a free one and getsockname reads it back.
// The socket is closed before returning so that the driver can bind that port itself.
Result<int> free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return fail("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return fail("no free port");
  }
  close(fd);
  return static_cast<int>(ntohs(addr.sin_port));
}

// curl may deliver one body in several pieces, so each is appended; returning less than the size
// received would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

Result<Json> WebDriver::request(const std::string& method, const std::string& path, const Json* body) {
  CURL* curl = curl_easy_init();
  if (!curl) return fail("curl could not start");
  std::string answer;
  const std::string url = base_ + path;
  const std::string text = body ? body->dump() : std::string();
  curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  if (body) {
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl keeps this pointer without copying the text, so `text` must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) return fail(curl_easy_strerror(code));
  auto json = Json::parse(answer, nullptr, false);
  if (json.is_discarded()) return fail("webdriver answered no JSON");
  // Both outcomes carry their payload under "value": the error details here, the command's result
  // below, or null if there is none.
  if (status < 200 || status > 299) return fail(method + " " + path + ": " + json.value("value", Json::object()).dump());
  return json.value("value", Json());
}

Result<WebDriver*> WebDriver::start(const std::string& binary, const std::vector<std::string>& args) {
  auto port = free_port();
  if (!port) return port.failure();
  const std::string port_arg = "--port=" + std::to_string(*port);
  char* argv[] = {const_cast<char*>("WebKitWebDriver"), const_cast<char*>(port_arg.c_str()),
                  const_cast<char*>("--host=127.0.0.1"), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "WebKitWebDriver", nullptr, nullptr, argv, environ) != 0)
    return fail("WebKitWebDriver could not start");
  auto* driver = new WebDriver(pid, "http://127.0.0.1:" + std::to_string(*port));
  // Up to 100 tries, 100 ms apart, while the child starts listening. If none succeeds, the session
  // request below still runs and its failure is the one returned.
  for (int i = 0; i < 100 && !driver->request("GET", "/status", nullptr); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Json caps = {{"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", args}}}}}}}};
  auto session = driver->request("POST", "/session", &caps);
  if (!session) {
    // With `session_` still empty, the destructor sends no DELETE and just ends and reaps the
    // child.
    delete driver;
    return session.failure();
  }
  driver->session_ = (*session)["sessionId"].get<std::string>();
  return driver;
}

WebDriver::~WebDriver() {
  // The session is ended first, while the child is still there to handle the request.
  if (!session_.empty()) (void)request("DELETE", "/session/" + session_, nullptr);
  kill(driver_, SIGTERM);
  waitpid(driver_, nullptr, 0);
}

Status WebDriver::open_window(const std::string& page) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    auto handles = request("GET", "/session/" + session_ + "/window/handles", nullptr);
    if (handles) {
      for (const auto& handle : *handles) {
        Json body = {{"handle", handle}};
        if (!request("POST", "/session/" + session_ + "/window", &body)) continue;
        auto ready = execute(
            "return location.href.endsWith('/' + arguments[0]) && document.readyState === 'complete' && "
            "!!window.nativeBridge;",
            Json::array({page}));
        // For "index.html" an address ending in "/index.html" matches, but
        // "/index.html?window=entry" does not. The matching window stays the current one.
        if (ready && *ready == true) return {};
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fail("no window shows " + page);
}

Result<Json> WebDriver::execute(const std::string& script, const Json& args) {
  Json body = {{"script", script}, {"args", args}};
  return request("POST", "/session/" + session_ + "/execute/sync", &body);
}

Result<Json> WebDriver::execute_async(const std::string& script, const Json& args) {
  Json body = {{"script", script}, {"args", args}};
  // The reply comes once the script calls its callback, within the 120 s limit set in `request`.
  return request("POST", "/session/" + session_ + "/execute/async", &body);
}

}  // namespace tt::bench
