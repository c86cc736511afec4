// Code page 437: the bytes the console holds, and the Unicode characters they show as.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrel {

char32_t cp437_to_unicode(std::uint8_t byte);
// The byte for a character that code page 437 has; nothing for the others.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);
void append_utf8(std::string& out, char32_t ch);

}  // namespace tavrel
