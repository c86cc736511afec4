// For the tests: the byte rule one byte at a time and the UTF-16 rule one code
// unit at a time, written apart from the kernels they check, the choice between
// them by the source's mark, and random sources that favour what matters.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace tavrel::testing {

inline std::string converted_by_byte_rule(std::string_view source) {
  std::string out;
  for (char byte : source) {
    if (byte == '\x1A') break;
    if (byte == ',') byte = '\t';
    if (byte != '"') out += byte;
  }
  return out;
}

// Whole units in the order given; a last odd byte passes unchanged.
inline std::string converted_by_unit_rule(std::string_view source, bool big_endian) {
  std::string out;
  std::size_t i = 0;
  for (; i + 1 < source.size(); i += 2) {
    const auto first = static_cast<unsigned char>(source[i]);
    const auto second = static_cast<unsigned char>(source[i + 1]);
    unsigned unit = big_endian ? first << 8 | second : second << 8 | first;
    if (unit == 0x1A) return out;
    if (unit == 0x22) continue;
    if (unit == 0x2C) unit = 0x09;
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  if (i < source.size()) out += source[i];
  return out;
}

// What the program makes of a whole source.
inline std::string converted_by_reference(std::string_view source) {
  if (source.starts_with("\xFF\xFE")) return converted_by_unit_rule(source, false);
  if (source.starts_with("\xFE\xFF")) return converted_by_unit_rule(source, true);
  return converted_by_byte_rule(source);
}

// The text as UTF-16 code units of its bytes (each byte one unit, U+0000 to
// U+00FF), with the mark of the order in front.
inline std::string utf16_of(std::string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char byte : text) {
    out += big_endian ? '\0' : byte;
    out += big_endian ? byte : '\0';
  }
  return out;
}

// Mostly commas and quotes among arbitrary bytes; 1Ah only now and then, so
// that most sources run their full length.
inline std::string random_source(std::mt19937_64& rng, std::size_t length) {
  std::string source(length, '\0');
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> any_byte(0, 255);
  for (char& byte : source) {
    const int p = pick(rng);
    byte = p < 25 ? ',' : p < 45 ? '"' : static_cast<char>(any_byte(rng));
    if (byte == '\x1A') byte = 'x';
  }
  if (length > 0 && pick(rng) < 30) {
    source[std::uniform_int_distribution<std::size_t>(0, length - 1)(rng)] = '\x1A';
  }
  return source;
}

}  // namespace tavrel::testing

namespace tavrel::testing {

// UTF-16 code units in the order given, of any length in bytes (odd ones too):
// mostly commas, quotes, and units that only look like them or like the end
// mark by one of their bytes (U+011A, U+2C00, U+2201, ...), among arbitrary
// units; the 001A unit only now and then. No mark in front.
inline std::string random_utf16_source(std::mt19937_64& rng, std::size_t length, bool big_endian) {
  constexpr unsigned lookalikes[] = {0x011A, 0x1A00, 0x1A1A, 0x2C00, 0x2C2C, 0x2201,
                                     0x2200, 0x1A2C, 0x2C22, 0xD83D, 0xDE00, 0xFEFF};
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<unsigned> any_unit(0, 0xFFFF);
  std::string source;
  while (source.size() < length) {
    const int p = pick(rng);
    unsigned unit = p < 20   ? 0x2C
                    : p < 35 ? 0x22
                    : p < 55 ? lookalikes[any_unit(rng) % 12]
                             : any_unit(rng);
    if (unit == 0x1A) unit = 0x2C;
    source += static_cast<char>(big_endian ? unit >> 8 : unit & 0xFF);
    source += static_cast<char>(big_endian ? unit & 0xFF : unit >> 8);
  }
  source.resize(length);
  if (length >= 2 && pick(rng) < 30) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, length / 2 - 1)(rng) * 2;
    source[at] = big_endian ? '\0' : '\x1A';
    source[at + 1] = big_endian ? '\x1A' : '\0';
  }
  return source;
}

}  // namespace tavrel::testing
