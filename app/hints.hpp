// What is said on standard error after a run, where a user can act on it: a
// hint for a report (what was looked for, what to type instead), keys that were
// never read, and arguments the program does not read. One table, keyed by the
// error number and the step the run was at.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/progress.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/host_texts.hpp"
#include "runtime/keys/keyboard.hpp"
#include "runtime/names/full_name.hpp"
#include "runtime/names/short_names.hpp"

namespace tavrel {

// What a hint may look at on drive C:, after the run. Nothing here changes a file.
struct DriveLook {
  std::function<CurrentFolders()> current = [] { return CurrentFolders{}; };
  // The entries of the start folder, the one the full name of "." names;
  // nothing where it cannot be listed.
  std::function<std::optional<std::vector<FolderEntry>>()> start_entries;
  // The error number an open of the full name for reading raises; 0 when it opens.
  std::function<ErrorNumber(std::string_view full_name)> probe;
  // The length of the file with that full name; nothing when it cannot be had.
  std::function<std::optional<std::int64_t>(std::string_view full_name)> length;
  // The host path, from the start folder, of the folder with that full name;
  // nothing where it is not there.
  std::function<std::optional<std::string>(std::string_view full_name)> host_path;
};

// The lines said after a report, or after keys that ran out before the first
// field was done, each after "tavrel: "; empty where there is nothing a user
// could mend. texts are the host's, for what holds there only.
std::string hint_for(const Ending& ending, const Progress& run, const DriveLook& drive,
                     const HostTexts& texts);

// How many piped keys were left unread, and the first few; and when the
// output's field was filled to its end with more typing after it, which name
// was written. Empty when every key was read.
std::string unread_keys_note(const UnreadKeys& unread, const Progress& run, const DriveLook& drive);

// One line for arguments that are no option: the program reads none.
std::string arguments_note(std::span<const std::string_view> arguments, const HostTexts& host);

// How many of the unread keys a note shows.
inline constexpr std::size_t shown_unread_keys = 12;

}  // namespace tavrel
