// Each host's texts say what holds there, and only that.
#include "runtime/host/host_texts.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavrel {
namespace {

// Holds both hosts' texts against phrases that must or must not stand in the help, then checks the
// help's line width and last newline, the help switch and the close prompt. One array of cases
// drives both help tests, so each table is tested whichever host the build is for.
struct HostCase {
  const char* host;
  const HostTexts& texts;
  std::vector<std::string_view> told;      // must be in the help
  std::vector<std::string_view> not_told;  // true of the other host only
};

const HostCase host_cases[] = {
    {"posix",
     posix_texts(),
     {"Usage: tavrel\n", "printf '\\rdata.csv\\rout.txt\\r' | tavrel", "Drive C: is the folder",
      "SIGINT", "man tavrel", "COUNTR~1.CSV"},
     {"tavrel.exe", "/?", "Ctrl+Break", "README.txt", "type keys.txt"}},
    {"windows",
     windows_texts(),
     {"Usage: tavrel.exe\n", "type keys.txt | tavrel.exe", "C:\\ is the root of drive", "Path . is",
      "Ctrl+Break", "exit code 130", "129 when the console is closed", "--help, /?", "README.txt",
      "dir /x", "COUNTR~1.CSV"},
     {"printf", "SIGINT", "signal", "man ", "Drive C: is the folder", "terminal"}},
};

TEST(HostTexts, EachHostsHelpSaysWhatHoldsThere) {
  for (const auto& c : host_cases) {
    const std::string help(c.texts.help);
    for (const auto told : c.told) {
      EXPECT_NE(help.find(told), std::string::npos) << c.host << " lacks: " << told;
    }
    for (const auto not_told : c.not_told) {
      EXPECT_EQ(help.find(not_told), std::string::npos) << c.host << " says: " << not_told;
    }
  }
}

// Read in an 80-column console or terminal without a line wrapping.
TEST(HostTexts, EveryHelpLineFitsAnEightyColumnScreen) {
  for (const auto& c : host_cases) {
    std::istringstream lines{std::string(c.texts.help)};
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79U) << c.host << ": " << line;
    }
    // getline gives the last line alike with or without its newline, so the loop above cannot
    // notice a missing one.
    EXPECT_EQ(c.texts.help.back(), '\n') << c.host;
  }
}

TEST(HostTexts, OnlyWindowsHasAHelpSwitchAndAClosePrompt) {
  EXPECT_EQ(posix_texts().help_switch, "");
  EXPECT_EQ(posix_texts().close_prompt, "");
  EXPECT_EQ(windows_texts().help_switch, "/?");
  EXPECT_EQ(windows_texts().close_prompt, "Press any key to close this window.");
}

}  // namespace
}  // namespace tavrel
