// Standard-stream text on Windows: CR LF line ends, and UTF-16 for the console.
#include "runtime/windows/console_text.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace tavrel::windows {
namespace {

TEST(ConsoleText, EveryLineEndsWithCrLfOnce) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"one\n", "one\r\n"},
      {"one\ntwo\n", "one\r\ntwo\r\n"},
      {"report\r\n", "report\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"no end", "no end"},
      {"cr alone\r", "cr alone\r"},
      {"mixed\r\nand\n", "mixed\r\nand\r\n"},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(with_crlf(text), lines) << text;
}

TEST(ConsoleText, Utf8BecomesTheUnitsOfEachCharacter) {
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"", u""},
      {"data.csv\r\n", u"data.csv\r\n"},
      {"caf\xc3\xa9.csv", u"caf\u00e9.csv"},
      {"\xe4\xb8\xad\xe6\x96\x87.csv", u"\u4e2d\u6587.csv"},
      {"\xf0\x9f\x98\x80", u"\xd83d\xde00"},
      {"bad\xe9!", u"bad\xfffd!"},
      {"cut\xe4\xb8", u"cut\xfffd\xfffd"},
  };
  for (const auto& [utf8, units] : cases) EXPECT_EQ(console_units(utf8), units) << utf8;
}

}  // namespace
}  // namespace tavrel::windows
