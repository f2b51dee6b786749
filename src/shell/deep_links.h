#pragma once
// Links of the scheme "tovarin-time" that open a pre-filled time entry:
// tovarin-time://entry?day=2025-03-04&seconds=3600&notes=Call&project=p_1&activity=a_2.
// Links come from any web page or program: every field is checked before anything opens, and no
// field reaches a path, a command or markup.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "framework/app.h"
#include "core/result.h"

namespace tt::shell {

struct EntryLink {
  std::string day;  // YYYY-MM-DD, a real calendar date
  std::uint32_t seconds = 0;
  std::string notes;  // at most 500 characters
  std::string project;
  std::optional<std::string> activity;
};

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_".
bool valid_id(const std::string& text);
// Four digits, "-", two digits, "-", two digits, naming a day of the Gregorian calendar.
bool valid_day(const std::string& text);

// Reads a link; a refused one answers why.
Result<EntryLink> parse_entry_link(const std::string& text);
// The hand-over record's compact JSON, keys sorted: activity_id, day, notes, project_id, seconds.
std::string hand_over_json(const EntryLink& link);

// Validates one link and, for someone signed in and onboarded, keeps it in `PendingLink`, shows the
// popover and tells it "entry:link". While an entry form is open the link waits in `PendingLink`
// and the popover is told once the form closes. A refused link is reported on `errors` once.
void handle_deep_link(fw::App& app, const std::string& text, std::ostream& errors);
// Tells the popover of a link that waited for the entry form to close.
void release_waiting_link(fw::App& app);

}  // namespace tt::shell
