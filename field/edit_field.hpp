// The bracketed one-line field editor behind every prompt.
#pragma once

#include <string>

#include "runtime/keys/key_codes.hpp"
#include "runtime/keys/keyboard.hpp"
#include "runtime/screen/console.hpp"

namespace tavrel {

// Edits value (code page 437 bytes) in a field of columns first to last on the
// cursor's row, drawn as "[" buffer "]". The field always holds exactly
// last - first + 1 characters; the edit starts at the cursor's column, clamped
// into the field. It ends on Enter, Esc, any key it does not know, or a move or
// typed character past either end; then value gets the field without its
// trailing spaces, and the code of the last key read comes back. Cursor
// position, visibility and shape are left as the edit left them. When the key
// input runs out, the run ends and value is not touched.
KeyCode edit_field(Console& con, KeySource& keys, std::string& value, int first, int last);

}  // namespace tavrel
