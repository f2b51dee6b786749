#pragma once
// The browser's answer on the loopback listener: checking its request target and the page it
// gets back.

#include <string>
#include <string_view>

#include "core/result.h"

namespace tt::auth {

// The authorization code carried by a request target such as "/callback?state=S&code=C", or the
// reason it carries none. The state is compared in constant time and is checked before "error"
// and "code". No side effects.
Result<std::string> parse_callback(std::string_view target, std::string_view expected_state);

enum class CallbackPage { success, failure };

// The whole HTTP response for the browser: status line, headers and the page.
std::string callback_response(CallbackPage page);

}  // namespace tt::auth
