#pragma once
// Owned libcurl handles, made after the library's one-time global set-up.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

#include "core/owned.h"

namespace tt::auth {

using CurlEasy = Owned<CURL, curl_easy_cleanup>;
using CurlHeaders = Owned<curl_slist, curl_slist_free_all>;

// A new easy handle, or null when libcurl cannot make one.
inline CurlEasy new_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return CurlEasy(curl_easy_init());
}

inline void append_header(CurlHeaders& headers, const std::string& line) {
  headers.reset(curl_slist_append(headers.release(), line.c_str()));
}

}  // namespace tt::auth
