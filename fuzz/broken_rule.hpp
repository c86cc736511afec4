// How a fuzzer reports a finding: the rule that broke and the bytes that broke
// it, escaped so that a control byte or a 1Ah stays readable, then an abort for
// libFuzzer to keep the input. A bare abort would leave the reader to guess
// which of a dozen checks failed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavrel::fuzz {

// As a C string literal would spell it.
inline std::string escaped(std::string_view bytes) {
  std::string text;
  for (unsigned char b : bytes) {
    if (b == '\\' || b == '"') {
      text += '\\';
      text += static_cast<char>(b);
    } else if (b >= 0x20 && b < 0x7F) {
      text += static_cast<char>(b);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    }
  }
  return text;
}

struct Shown {
  std::string_view label;
  std::string_view bytes;
};

[[noreturn]] inline void broken(std::string_view rule, std::initializer_list<Shown> shown) {
  std::fprintf(stderr, "\n==== rule broken: %.*s\n", static_cast<int>(rule.size()), rule.data());
  for (const auto& s : shown) {
    const std::string text = escaped(s.bytes);
    std::fprintf(stderr, "     %.*s: \"%s\" (%zu bytes)\n", static_cast<int>(s.label.size()),
                 s.label.data(), text.c_str(), s.bytes.size());
  }
  std::abort();
}

}  // namespace tavrel::fuzz
