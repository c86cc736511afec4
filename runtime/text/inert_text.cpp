// The escapes of text on its way out.
#include "runtime/text/inert_text.hpp"

#include <array>

#include "runtime/text/utf8.hpp"

namespace tavrel {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// What a terminal acts on instead of showing, and what shows as nothing or
// turns the text around: zero-width spaces and joiners, the direction marks,
// embeddings, overrides and isolates, the byte-order mark.
constexpr std::array<Range, 6> never_shown{{
    {0x00, 0x1F},
    {0x7F, 0x9F},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x2066, 0x2069},
    {0xFEFF, 0xFEFF},
}};

bool shown_as_itself(char32_t ch) {
  for (const auto& range : never_shown) {
    if (ch >= range.first && ch <= range.last) return false;
  }
  return true;
}

constexpr std::string_view hex = "0123456789abcdef";

void append_escape(std::string& text, char32_t ch, int digits) {
  text += digits == 2 ? "\\x" : "\\u";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += hex[(ch >> shift) & 0xF];
}

}  // namespace

std::string inert_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const Utf8Step& step : utf8_steps(bytes)) {
    const char32_t ch = step.read.ch;
    if (!step.is_character()) {
      append_escape(text, ch, 2);
    } else if (ch == '\\') {
      text += "\\\\";
    } else if (shown_as_itself(ch)) {
      text.append(step.bytes);
    } else {
      append_escape(text, ch, ch < 0x80 ? 2 : 4);
    }
  }
  return text;
}

}  // namespace tavrel
