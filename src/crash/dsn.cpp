#include "src/crash/dsn.h"

#include <regex>

namespace tt::crash {

Result<Dsn> parse_dsn(const std::string& text) {
  static const std::regex pattern(R"(^(https?)://([0-9a-f]{32})@([A-Za-z0-9.\-]+(?::\d+)?)((?:/[^/?#]+)*)/(\d+)$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return fail("The crash-report endpoint is not a data source name: " + text);
  Dsn dsn;
  dsn.text = text;
  dsn.public_key = m[2];
  dsn.project = m[5];
  dsn.envelope_url = m[1].str() + "://" + m[3].str() + m[4].str() + "/api/" + dsn.project + "/envelope/";
  return dsn;
}

}  // namespace tt::crash
