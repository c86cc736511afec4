// The options and the listing of 8.3 names, as texts.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrel {
namespace {

// Matching is by whole argument and case-sensitive, so a shortened --he or a bundled -hV gives
// none. Position decides between two options: x, --names, --help gives names, because x is passed
// over and --names comes before --help.
TEST(CommandLine, TheFirstOptionCountsSpelledExactlyAndAnythingElseIsNoOption) {
  // An empty argument is passed over like other text and does not stop the search, so "" followed
  // by -V still gives version. The /? row expects none because this loop passes no help switch.
  const std::pair<std::vector<std::string_view>, Option> cases[] = {
      {{}, Option::none},           {{"data.csv"}, Option::none},
      {{"-h"}, Option::help},       {{"--HELP"}, Option::none},
      {{"-H"}, Option::none},       {{"--he"}, Option::none},
      {{"-v"}, Option::none},       {{"-V"}, Option::version},
      {{"/?"}, Option::none},       {{"-hV"}, Option::none},
      {{"--help"}, Option::help},   {{"--version"}, Option::version},
      {{"--names"}, Option::names}, {{"x", "--names", "--help"}, Option::names},
      {{""}, Option::none},         {{"", "-V"}, Option::version},
  };
  for (const auto& [arguments, expected] : cases) {
    // The message adds just the argument count, so a failing one-argument row is told apart by the
    // expected and actual options.
    EXPECT_EQ(option_of(arguments), expected) << arguments.size();
  }
  // The host's own spelling of help, where it has one.
  const std::vector<std::string_view> slash{"/?"};
  EXPECT_EQ(option_of(slash, "/?"), Option::help);
}

TEST(CommandLine, TheHostsHelpSwitchIsHelpWhereItHasOne) {
  const std::vector<std::string_view> asked{"/?"};
  EXPECT_EQ(option_of(asked, "/?"), Option::help);
  EXPECT_EQ(option_of(asked), Option::none) << "no switch of its own: an ignored argument";
  // The host's switch competes by position like the built-in spellings. The temporary vector lives
  // until the full expression ends, so the span into it stays valid during the call.
  EXPECT_EQ(option_of(std::vector<std::string_view>{"/?", "--names"}, "/?"), Option::help);
  EXPECT_EQ(option_of(std::vector<std::string_view>{"/h"}, "/?"), Option::none);
}

TEST(CommandLine, TheListingShowsEachEntryAndWhyNoNameReachesIt) {
  // The entries are deliberately unsorted, so the expected text also checks the sorting. Host
  // names start after 20 columns, counted in characters: 8 for CAFé.CSV plus 12 spaces, though é
  // takes two bytes in UTF-8. An empty 8.3 name shows as a dash.
  const std::vector<ShortEntry> entries{
      {"CAF\x82.CSV", "caf\u00e9.csv", false, Reach::own_name},
      {"COUNTR~1.CSV", "country-codes.csv", false, Reach::alias},
      {"SAMPLES", "samples", true, Reach::own_name},
      {"DATA.CSV", "data.csv", false, Reach::shadowed},
      {"", "bad\xe9\x1b[2J\\.csv", false, Reach::not_utf8},
      {"NUL.TXT", "nul.txt", false, Reach::device},
  };
  // In the C locale's order of the host names, as ls lists them there.
  EXPECT_EQ(names_listing(entries),
            "-                   bad\\xe9\\x1b[2J\\\\.csv  (unreachable: the name is not UTF-8)\n"
            "CAF\u00e9.CSV            caf\u00e9.csv\n"
            "COUNTR~1.CSV        country-codes.csv\n"
            "DATA.CSV            data.csv  (unreachable: another file has this 8.3 name)\n"
            "NUL.TXT             nul.txt  (unreachable: Windows takes the name for a device)\n"
            "SAMPLES      <DIR>  samples\n"
            "A name of 12 characters fills its field, which then ends by itself: type the next "
            "name\n"
            "right after it, with no Enter between (\\rCOUNTR~1.CSVout.txt\\r).\n");
}

}  // namespace
}  // namespace tavrel
