// Folders as Windows lists them, for the 8.3 names that reach their entries.
#pragma once

#include <string>
#include <vector>

#include "runtime/short_names.hpp"

namespace tavrel::windows {

// The entries of a folder ("" for the current one), each with the short name
// the volume keeps for it, if any.
std::vector<FolderEntry> entries_of(const std::u16string& folder);

// A wide full name with each component that the host finds by no name of its
// own, long or short, put as the long name its computed alias reaches. The
// host's own names always come first, so that the two never disagree on which
// file a name opens; a component that nothing reaches stays as it is.
std::u16string with_long_names(const std::u16string& full_name);

}  // namespace tavrel::windows
