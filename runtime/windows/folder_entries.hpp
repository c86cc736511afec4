// Folders as Windows lists them, for the 8.3 names that reach their entries.
#pragma once

#include <string>
#include <vector>

#include "runtime/names/short_names.hpp"

namespace tavrel::windows {

// Whether a listing asks, for each entry, whether Windows opens it as a device:
// a listing shown to the user says it, a walk along a path needs only the names.
enum class DeviceMarks { made, left_out };

// The entries of a folder ("" for the current one), each with the short name
// the volume keeps for it, if any, and, with the marks made, whether Windows
// opens it as a device.
std::vector<FolderEntry> entries_of(const std::u16string& folder, DeviceMarks marks);

// Whether Windows takes the name for a device (CON, NUL, COM1, LPT1, ... with
// or without an extension, in any folder).
bool names_device(const wchar_t* name);

// A wide full name with each component put as the host name the 8.3 rule
// picks in this host's folders (see folder_names.hpp).
std::u16string with_long_names(const std::u16string& full_name);

}  // namespace tavrel::windows
