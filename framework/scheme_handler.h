#pragma once
// The application as the handler of its own URL schemes: a desktop entry in
// $HOME/.local/share/applications/<identifier>.desktop that declares x-scheme-handler/<scheme>
// and runs the executable with the link, and the scheme's default in $HOME/.config/mimeapps.list.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::fw {

// Writes (or rewrites) the entry and makes it each scheme's default, keeping every other line of
// mimeapps.list. Both files are replaced atomically.
Status register_scheme_handler(const std::string& identifier, const std::string& product_name,
                               const std::filesystem::path& executable, const std::vector<std::string>& schemes);

// mimeapps.list text with "x-scheme-handler/<scheme>=<entry>" in its [Default Applications] group.
std::string with_scheme_defaults(const std::string& mimeapps, const std::string& entry,
                                 const std::vector<std::string>& schemes);

}  // namespace tt::fw
