// Reading UTF-8 one character at a time, strictly: overlong forms, surrogates
// and values past U+10FFFF are no characters. Piped keys and host names share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrel {

enum class Utf8Read {
  character,  // a whole, valid character
  invalid,    // the first byte begins no valid character
  cut_short,  // a valid beginning, but the bytes end before the character does
};

struct Utf8Char {
  Utf8Read read = Utf8Read::invalid;
  char32_t ch = 0;
  std::size_t length = 0;  // bytes of the character, when it is one
};

// The character at the front of bytes, which are not empty.
Utf8Char read_utf8(std::span<const std::uint8_t> bytes);

}  // namespace tavrel
