// Text on its way out, as a table: what shows as itself, and what is escaped.
#include "runtime/text/inert_text.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace tavrel {
namespace {

TEST(InertText, ShowsTextAndEscapesWhatATerminalWouldActOnOrHide) {
  const std::pair<std::string, std::string> cases[] = {
      {"data.csv", "data.csv"},
      {"caf\u00e9 \u2550\u20ac.csv", "caf\u00e9 \u2550\u20ac.csv"},
      {"", ""},
      // Control bytes and DEL, as bytes.
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\n\r", "\\x09\\x0a\\x0d"},
      {"x\x7fy", "x\\x7fy"},
      // The C1 controls as characters, and bytes that begin no character.
      {"\u0085\u009b", "\\u0085\\u009b"},
      // U+0080 and a lone 80h byte are two texts.
      {"\u0080\x80", "\\u0080\\x80"},
      {"\x85\x9b\xff", "\\x85\\x9b\\xff"},
      {"\xc0\xae", "\\xc0\\xae"},
      // Invisible and direction characters; their neighbours show.
      {"invoice\u202efdp.exe", "invoice\\u202efdp.exe"},
      {"\u200a\u200b\u200f\u2010", "\u200a\\u200b\\u200f\u2010"},
      {"\u2029\u202a\u202e\u202f", "\u2029\\u202a\\u202e\u202f"},
      {"\u2065\u2066\u2069\u206a", "\u2065\\u2066\\u2069\u206a"},
      {"\ufeffname\ufeff", "\\ufeffname\\ufeff"},
      // The backslash, so that an escape is never the name's own text.
      {"a\\x7f", "a\\\\x7f"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(inert_text(bytes), shown) << shown;
}

TEST(InertText, NothingBelowASpaceOrInTheC1RangeEverGetsThrough) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string shown = inert_text(std::string(1, static_cast<char>(byte)));
    for (const char c : shown) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      EXPECT_EQ(shown, std::string(1, static_cast<char>(byte)));
    }
  }
}

}  // namespace
}  // namespace tavrel
