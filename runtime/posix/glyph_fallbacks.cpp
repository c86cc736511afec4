// The glyph rule and the table of line and block drawing fallbacks.
#include "runtime/posix/glyph_fallbacks.hpp"

#include <climits>

#include "runtime/text/cp437.hpp"

namespace tavrel {
namespace {

struct FallbackEntry {
  std::uint8_t byte;
  DrawingFallback fallback;
};

// The terminal's alternate character set has single lines only, so double
// lines become single ones: ncurses' own double-line fallback is plain ASCII
// (ncurses also picks plain ASCII where the terminal has no alternate set).
constexpr FallbackEntry drawing_fallbacks[] = {
    {176, {'a', '#'}}, {177, {'a', '#'}}, {178, {'a', '#'}}, {179, {'x', '|'}}, {180, {'u', '+'}},
    {181, {'u', '+'}}, {182, {'u', '+'}}, {183, {'k', '+'}}, {184, {'k', '+'}}, {185, {'u', '+'}},
    {186, {'x', '|'}}, {187, {'k', '+'}}, {188, {'j', '+'}}, {189, {'j', '+'}}, {190, {'j', '+'}},
    {191, {'k', '+'}}, {192, {'m', '+'}}, {193, {'v', '+'}}, {194, {'w', '+'}}, {195, {'t', '+'}},
    {196, {'q', '-'}}, {197, {'n', '+'}}, {198, {'t', '+'}}, {199, {'t', '+'}}, {200, {'m', '+'}},
    {201, {'l', '+'}}, {202, {'v', '+'}}, {203, {'w', '+'}}, {204, {'t', '+'}}, {205, {'q', '='}},
    {206, {'n', '+'}}, {207, {'v', '+'}}, {208, {'v', '+'}}, {209, {'w', '+'}}, {210, {'w', '+'}},
    {211, {'m', '+'}}, {212, {'m', '+'}}, {213, {'l', '+'}}, {214, {'l', '+'}}, {215, {'n', '+'}},
    {216, {'n', '+'}}, {217, {'j', '+'}}, {218, {'l', '+'}}, {219, {'0', '#'}}, {220, {'0', '#'}},
    {221, {'0', '#'}}, {222, {'0', '#'}}, {223, {'0', '#'}}, {241, {'g', '+'}}, {242, {'z', '>'}},
    {243, {'y', '<'}}, {248, {'f', 'o'}}, {249, {'~', '.'}}, {250, {'~', '.'}}, {254, {'0', '#'}},
};

bool locale_can_show(wchar_t ch, std::string& bytes) {
  char buffer[MB_LEN_MAX];
  // A fresh state for each call, so that no character's bytes depend on the one converted before.
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buffer, ch, &state);
  if (n == static_cast<std::size_t>(-1)) return false;
  // The length is passed because wcrtomb adds no terminator. On failure bytes stays untouched.
  bytes.assign(buffer, n);
  return true;
}

Glyph glyph_for(std::uint8_t byte, bool utf8) {
  Glyph g;
  const char32_t ch = cp437_to_unicode(byte);
  if (utf8) {
    g.kind = Glyph::Kind::character;
    g.character = static_cast<wchar_t>(ch);
    append_utf8(g.printed, ch);
    return g;
  }
  if (locale_can_show(static_cast<wchar_t>(ch), g.printed)) {
    g.kind = Glyph::Kind::character;
    g.character = static_cast<wchar_t>(ch);
    return g;
  }
  if (const auto f = drawing_fallback(byte)) {
    g.kind = Glyph::Kind::alternate;
    g.acs = f->acs;
    g.ascii = f->ascii;
  }
  // Both remaining kinds print one plain character: where the locale lacks them, 205 is drawn as
  // 'q' of the alternate set but prints '=', while 130 has no entry and prints '?'.
  g.printed.assign(1, g.ascii);
  return g;
}

}  // namespace

std::optional<DrawingFallback> drawing_fallback(std::uint8_t byte) {
  // Searched rather than indexed, as the byte values have gaps: 223 is followed by 241.
  for (const auto& f : drawing_fallbacks) {
    if (f.byte == byte) return f.fallback;
  }
  return std::nullopt;
}

GlyphTable glyph_table(bool utf8) {
  GlyphTable table;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) table[b] = glyph_for(static_cast<std::uint8_t>(b), utf8);
  return table;
}

}  // namespace tavrel
