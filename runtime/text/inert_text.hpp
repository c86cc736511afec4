// Text from outside (host names, TERM, what was typed) on its way to a terminal
// or a log: shown so that it can neither drive the terminal nor pass for other
// text. Every line the program prints with such text goes through here.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// bytes as UTF-8 text that only shows. A byte that begins no UTF-8 character
// is \xNN; a control character is \xNN below 80h (00-1Fh, 7Fh) and \uNNNN above
// (U+0080-U+009F), as is an invisible or direction character (U+200B-U+200F,
// U+202A-U+202E, U+2066-U+2069, U+FEFF); the backslash itself is \\, so that
// an escape never reads as the name's own text.
std::string inert_text(std::string_view bytes);

}  // namespace tavrel
