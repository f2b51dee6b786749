#pragma once
// The commands over activity sensing that carry a step of their own: clearing every screenshot,
// the screenshots folder, blocking an application.

#include <string>

#include "framework/app.h"
#include "src/db/store.h"
#include "core/result.h"

namespace tt::commands {

// Empties the screenshot index, then deletes every ".jpg" file of the screenshots folder
// (outside the store lock); other files stay, and files that could not be deleted are reported.
Status shots_clear_all(fw::App& app, db::Db& db);

// The screenshots folder's path, created when missing.
Result<std::string> shot_dir(fw::App& app);

// Blocks or unblocks an application; a block also deletes its screenshot files once the store lock
// is released.
Status activity_block_app(fw::App& app, db::Db& db, const std::string& app_key, const std::string& name,
                          bool blocked);

}  // namespace tt::commands
