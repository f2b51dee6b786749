#pragma once
// Site keys: which part of the web a page address belongs to, compared between browser tabs.

#include <string>
#include <string_view>

namespace tt::watch {

// The host of an absolute URL (WHATWG serialisation) without one leading "www.", ASCII lower-cased,
// then "/" and the first non-empty path segment as serialised, lower-cased, when there is one.
// Any address that does not parse or has no host gives the empty key. Pure; any thread.
std::string site_key(std::string_view address);

}  // namespace tt::watch
