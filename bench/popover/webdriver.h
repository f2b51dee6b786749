#pragma once
// A small W3C WebDriver client for WebKitWebDriver: one session that runs the application under
// automation, window switching and script execution in a page.

#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

#include "core/result.h"

namespace tt::bench {

using Json = nlohmann::json;

class WebDriver {
 public:
  // Starts WebKitWebDriver on a free loopback port and a session that launches `binary` with `args`.
  static Result<WebDriver*> start(const std::string& binary, const std::vector<std::string>& args);
  ~WebDriver();

  // Switches to the window whose page address ends with "/" + `page`; waits up to 20 s for it.
  Status open_window(const std::string& page);
  // Runs a function body in the current page; `arguments` holds `args`.
  Result<Json> execute(const std::string& script, const Json& args = Json::array());
  // As `execute`, the last argument being the callback that ends the script.
  Result<Json> execute_async(const std::string& script, const Json& args = Json::array());

 private:
  WebDriver(pid_t driver, std::string base) : driver_(driver), base_(std::move(base)) {}
  Result<Json> request(const std::string& method, const std::string& path, const Json* body);

  pid_t driver_;
  std::string base_;
  std::string session_;
};

}  // namespace tt::bench
