// Standard-stream text on Windows: CR LF line ends.
#include "runtime/windows/console_text.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace tavrel::windows {
namespace {

TEST(ConsoleText, EveryLineEndsWithCrLfOnce) {
  // In "\n\n" the second LF follows a LF, not a CR, so both get one: two bytes become four. A lone
  // CR gains nothing.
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
  // EXPECT_EQ lets the remaining cases run after a failure.
  for (const auto& [text, lines] : cases) EXPECT_EQ(with_crlf(text), lines) << text;
}

}  // namespace
}  // namespace tavrel::windows
