// --names: the start folder, as the 8.3 names that reach each entry.
#pragma once

namespace tavrel {

// Writes the listing to standard output. The exit code: 0 for the listing, the
// error's number when the folder cannot be listed, 1 when the listing cannot
// be made at all.
int list_names();

}  // namespace tavrel
