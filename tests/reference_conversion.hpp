// For the tests: the byte rule one byte at a time, written apart from the
// kernels it checks, and random sources that favour the bytes that matter.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace tavrel::testing {

inline std::string converted_by_reference(std::string_view source) {
  std::string out;
  for (char byte : source) {
    if (byte == '\x1A') break;
    if (byte == ',') byte = '\t';
    if (byte != '"') out += byte;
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
