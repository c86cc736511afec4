#include "runtime/windows/console_text.hpp"

#include <cstdint>

#include "runtime/utf8.hpp"

namespace tavrel::windows {

std::string with_crlf(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) lines += '\r';
    lines += text[at];
  }
  return lines;
}

std::u16string console_units(std::string_view utf8) {
  constexpr char16_t replacement = 0xFFFD;
  std::u16string units;
  units.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char read = read_utf8({bytes + at, utf8.size() - at});
    if (read.read != Utf8Read::character) {
      units += replacement;
      ++at;
      continue;
    }
    if (read.ch > 0xFFFF) {
      const char32_t above = read.ch - 0x10000;
      units += static_cast<char16_t>(0xD800 + (above >> 10));
      units += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
    } else {
      units += static_cast<char16_t>(read.ch);
    }
    at += read.length;
  }
  return units;
}

}  // namespace tavrel::windows
