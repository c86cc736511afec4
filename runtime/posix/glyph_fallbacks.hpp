// How each code page 437 byte is drawn on the terminal and printed in the
// final picture: its own character where the locale can show it, else line and
// block drawing from the terminal's alternate character set, else plain ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>

namespace tavrel {

// The stand-ins for a byte the locale cannot show: acs is the WACS_ index of
// the alternate character set, ascii what the picture printed after the run
// uses, when no alternate set is active.
struct DrawingFallback {
  char acs;
  char ascii;
};

// Nothing for a byte that is no line or block drawing.
std::optional<DrawingFallback> drawing_fallback(std::uint8_t byte);

constexpr char unshowable = '?';

// How one code page 437 byte is drawn on this terminal in this locale.
struct Glyph {
  enum class Kind { character, alternate, ascii } kind = Kind::ascii;
  wchar_t character = L'?';  // for character
  char acs = 0;              // for alternate
  char ascii = unshowable;   // for ascii, and what the printed picture uses outside the locale
  std::string printed;       // the bytes the final picture prints for it
};

using GlyphTable = std::array<Glyph, 256>;

// Every byte's glyph. utf8: the locale's character type is UTF-8, so every
// character shows; otherwise the locale's character type is asked byte by byte.
GlyphTable glyph_table(bool utf8);

}  // namespace tavrel
