// Folders as Windows lists them, for the 8.3 names that reach their entries.
#pragma once

#include <string>
#include <vector>

#include "runtime/names/short_names.hpp"

namespace tavrel::windows {

// The entries of a folder ("" for the current one), each with the short name
// the volume keeps for it, if any, and whether Windows opens it as a device.
std::vector<FolderEntry> entries_of(const std::u16string& folder);

// Whether Windows takes the name for a device (CON, NUL, COM1, LPT1, ... with
// or without an extension, in any folder).
bool names_device(const wchar_t* name);

// A wide full name with each component put as the host name the 8.3 rule
// picks in this host's folders (see folder_names.hpp).
std::u16string with_long_names(const std::u16string& full_name);

}  // namespace tavrel::windows
