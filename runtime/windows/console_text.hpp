// Text for the standard streams on Windows, as each kind of stream takes it.
// Pure, without <windows.h>, so that it is tested on every host.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::windows {

// Lines end with CR LF, as Windows programs read them: a LF without its CR gets
// one. A CR LF that is already there stays as it is.
std::string with_crlf(std::string_view text);

// UTF-8 as the UTF-16 a console's wide-character output takes, so that every
// character shows as itself at any code page. A byte that begins no character
// shows as U+FFFD; a character past U+FFFF takes two units.
std::u16string console_units(std::string_view utf8);

}  // namespace tavrel::windows
