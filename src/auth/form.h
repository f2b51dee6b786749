#pragma once
// application/x-www-form-urlencoded, as the URL standard writes and reads it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tt::auth {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Pairs joined by "&", name and value by "=": space becomes "+", every byte but ASCII letters,
// digits, "*", "-", "." and "_" becomes "%" and two upper-case hex digits.
std::string form_encode(const FormPairs& pairs);

// The pairs of a query (without its "?"): "+" is a space, percent escapes are decoded (a broken
// escape stays as written), names and values come out as valid UTF-8, empty pieces are skipped.
FormPairs form_decode(std::string_view query);

}  // namespace tt::auth
