#pragma once
// The crash-report endpoint as a data source name: scheme://<public key>@<host>[/<path>]/<project>.
// Pure.

#include <string>

#include "core/result.h"

namespace tt::crash {

struct Dsn {
  std::string text;          // the name as configured
  std::string public_key;    // 32 lower-case hexadecimal digits
  std::string project;       // decimal digits
  std::string envelope_url;  // scheme://host[/path]/api/<project>/envelope/
};

Result<Dsn> parse_dsn(const std::string& text);

}  // namespace tt::crash
