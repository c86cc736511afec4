// What the real binary says after a run with piped keys: a hint for a slip,
// the keys it never read, and a name the field cut; and that a keys file saved
// with CR LF line ends types as one with CR alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/child_process.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

// Runs the program with scripted keys and checks what it tells the user afterwards. Each row of
// the table gives the keys, the exit status and the exact standard error, and one parameterized
// test runs them all over the same three sources. The tests of a hint's advice go further: a first
// run fails on purpose, the advice is looked up in its standard error, and a second run that
// follows it must convert. The last two tests check the files written for CR LF keys and for a cut
// name.
struct AfterRunCase {
  const char* name;
  std::string keys;
  int exit_code;
  std::string err;
};

// The start folder of each case holds data.csv, customer.csv and
// country-codes.csv.
const AfterRunCase after_run_cases[] = {
    {"a 12-character source name then Enter", "\rcustomer.csv\rout.txt\r", 68,
     "tavrel: the Output File field was left empty\n"
     "tavrel: a name of 12 characters ends its field by itself, so the Enter after it ended this "
     "one: type the next name right after it\n"
     "tavrel: 8 keys left unread: out.txt\\x0d\n"},
    {"a long source name typed in full", "\rcountry-codes.csv\r", 53,
     "tavrel: C:\\COUNTRY-.COD is not in C:\\ (the field takes 12 characters: country-code)\n"
     "tavrel: country-codes.csv is COUNTR~1.CSV: type that name and the output name right after "
     "it, with no Enter: a name of 12 characters ends its field by itself (tavrel --names lists "
     "the names to type)\n"
     "tavrel: 6 keys left unread: s.csv\\x0d\n"},
    {"a long output name, cut", "\rdata.csv\rfinal-tabbed-export.txt\r", 0,
     "tavrel: 12 keys left unread: -export.txt\\x0d\n"
     "tavrel: the Output File field holds 12 characters, so the name typed was cut: the output "
     "is C:\\FINAL-TA.BBE\n"},
    {"keys after the last field", "\rdata.csv\rout.txt\rmore\r", 0,
     "tavrel: 5 keys left unread: more\\x0d\n"},
    {"a refused character", "\ra+b.csv\r", 64,
     "tavrel: Source File a+b.csv: the character + is in no name (nor are \"+,:;<=>[]|*? and "
     "control characters)\n"},
    {"keys saved with CR LF line ends", "\r\ndata.csv\r\nout.txt\r\n", 0, ""},
    {"the alias example of --help", "\rCOUNTR~1.CSVout.txt\r", 0, ""},
    {"a clean run says nothing", "\rdata.csv\rout.txt\r", 0, ""},
};

class AfterRun : public ::testing::TestWithParam<AfterRunCase> {};

// Standard error is compared whole, so a wrong count or an extra line fails. In the first case the
// first Enter accepts Path, customer.csv fills its 12 positions, and the next Enter ends Output
// File empty: status 68, with out.txt and its Enter, 7 + 1 = 8 keys, unread.
TEST_P(AfterRun, SaysWhatToMendOnStandardErrorAndKeepsTheReport) {
  const AfterRunCase& c = GetParam();
  TempFolder folder;
  folder.write("data.csv", "a,\"b\"\r\n");
  folder.write("customer.csv", "c");
  // No other source here shares this name's first six letters and extension. With a second one,
  // such as country-names.csv, COUNTR~1.CSV would no longer name this file and the alias case
  // would fail.
  folder.write("country-codes.csv", "d");
  ChildOptions o;
  o.folder = folder.path();
  o.keys = c.keys;
  const ChildResult r = run_tavrel(o);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  EXPECT_EQ(r.err, c.err);
  if (c.exit_code == 0) {
    EXPECT_EQ(r.out, "");
  } else {
    // Status 68 takes the last arm, as would any failing status not named here: a case with a new
    // one needs its own arm.
    EXPECT_TRUE(is_report(r.out, r.exit_code == 53   ? "File not found"
                                 : r.exit_code == 64 ? "Bad file name"
                                                     : "Device unavailable"))
        << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterRun, ::testing::ValuesIn(after_run_cases),
                         [](const auto& info) {
                           // GoogleTest takes no spaces or hyphens in a test name, so only letters
                           // and digits are kept: "keys after the last field" becomes
                           // keysafterthelastfield. Case names must still differ once stripped,
                           // since duplicates are refused.
                           std::string name;
                           for (const char* at = info.param.name; *at; ++at) {
                             if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                           }
                           return name;
                         });

// The hint after a slip tells a try; that try, typed as the hint says, converts.
// Each case reads what to do from the hint itself.
std::string first_match(const std::string& text, const std::string& pattern) {
  // The pattern needs a capture group, whose text is the result. No match gives an empty string,
  // so the ASSERT_EQ on an alias or a start folder then fails and prints the real standard error.
  std::smatch found;
  if (!std::regex_search(text, found, std::regex(pattern))) return {};
  return found[1];
}

TEST(AfterRun, TheTryAHintTellsConvertsALongNameTypedInFull) {
  TempFolder folder;
  folder.write("country-codes.csv", "a,b\n");
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rcountry-codes.csv\rout.txt\r";
  const ChildResult first = run_tavrel(o);
  ASSERT_EQ(first.exit_code, 53) << first.err;
  const std::string alias =
      first_match(first.err, R"(country-codes\.csv is (\S+): type that name)");
  ASSERT_EQ(alias, "COUNTR~1.CSV") << first.err;
  const bool no_enter =
      first.err.find("the output name right after it, with no Enter") != std::string::npos;
  // The Enter is left out only if the hint says so. The alias has 12 characters and ends its field
  // by itself, so a hint that lost those words would put an Enter here, end Output File empty and
  // fail the second run.
  o.keys = "\r" + alias + (no_enter ? "" : "\r") + "out.txt\r";
  const ChildResult second = run_tavrel(o);
  EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb\n");
}

TEST(AfterRun, TheTryAHintTellsConvertsATwelveCharacterAliasFollowedByEnter) {
  TempFolder folder;
  folder.write("country-codes.csv", "a,b\n");
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rCOUNTR~1.CSV\rout.txt\r";
  const ChildResult first = run_tavrel(o);
  // The alias fills Source File, so the Enter after it ends Output File empty, which is status 68.
  ASSERT_EQ(first.exit_code, 68) << first.err;
  const bool no_enter = first.err.find("type the next name right after it") != std::string::npos;
  o.keys = std::string("\rCOUNTR~1.CSV") + (no_enter ? "" : "\r") + "out.txt\r";
  const ChildResult second = run_tavrel(o);
  EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb\n");
}

TEST(AfterRun, TheTryAHintTellsConvertsFromAPathDeeperThanItsField) {
  TempFolder folder;
  const std::filesystem::path deep = folder.path() / "mafintosh-csv-parser" / "test" / "fixtures";
  std::filesystem::create_directories(deep);
  const std::string wanted = "C:\\MAFINT~1\\TEST\\FIXTURES";  // 25 characters
  folder.write("mafintosh-csv-parser/test/fixtures/bad.csv", "\"x\",y\n");
  ChildOptions o;
  o.folder = folder.path();
  // There is no leading Enter, because Path is typed here and not accepted as it stands. Its field
  // stops after 22 characters, at C:\MAFINT~1\TEST\FIXTU, which is no folder.
  o.keys = wanted + "\rbad.csv\rout.txt\r";
  const ChildResult first = run_tavrel(o);
  ASSERT_EQ(first.exit_code, 76) << first.err;
  const std::string start_in =
      first_match(first.err, R"(the Path field holds 22 characters: start tavrel in the folder )"
                             R"((.+), which is )");
  const std::string which_is = first_match(first.err, R"(, which is (\S+), and type the rest)");
  ASSERT_EQ(start_in, "mafintosh-csv-parser/test") << first.err;
  ASSERT_TRUE(wanted.starts_with(which_is)) << first.err;
  // Drive C: is the start folder, so starting deeper shortens the path left to type. If the hint
  // gives C:\MAFINT~1\TEST for the new start, the rest is \FIXTURES and the keys become
  // C:\FIXTURES, 11 characters, which fits.
  o.folder = folder.path() / start_in;
  o.keys = "C:" + wanted.substr(which_is.size()) + "\rbad.csv\rout.txt\r";
  const ChildResult second = run_tavrel(o);
  EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_EQ(folder.read("mafintosh-csv-parser/test/fixtures/OUT.TXT"), "x\ty\n");
}

TEST(AfterRun, TheTryAHintTellsConvertsFromAPathOnAnotherDrive) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "data");
  folder.write("data/data.csv", "1,2\n");
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "D:\\DATA\rdata.csv\rout.txt\r";
  const ChildResult first = run_tavrel(o);
  ASSERT_EQ(first.exit_code, 76) << first.err;
  ASSERT_NE(first.err.find("drive C: is the only drive, the folder tavrel was started in: start "
                           "tavrel in the folder that holds the file and keep Path C:\\\n"),
            std::string::npos)
      << first.err;
  o.folder = folder.path() / "data";
  o.keys = "\rdata.csv\rout.txt\r";
  const ChildResult second = run_tavrel(o);
  EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_EQ(folder.read("data/OUT.TXT"), "1\t2\n");
}

TEST(AfterRun, CrLfKeysConvertAsCrKeysDo) {
  TempFolder folder;
  folder.write("data.csv", "a,\"b\"\r\n");
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\r\ndata.csv\r\nout.txt\r\n";
  // If the LF after the first CR counted as a key, it would end Source File empty and the run
  // would give 68 instead of 0.
  EXPECT_EQ(run_tavrel(o).exit_code, 0);
  // Only the keys lose their LF: the CR LF inside the source file reaches the output unchanged.
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb\r\n");
  // A LF alone is still a key: after the Enter at Path, it ends the Source File
  // field empty.
  o.keys = "\r\n\n";
  EXPECT_EQ(run_tavrel(o).exit_code, 68);
}

TEST(AfterRun, ACutOutputNameWritesTheCutName) {
  TempFolder folder;
  folder.write("data.csv", "x");
  // This file has the name as typed in full. Its old bytes, checked at the end, show that the run
  // wrote to the cut name and left this one alone.
  folder.write("final-tabbed-export.txt", "old");
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rdata.csv\rfinal-tabbed-export.txt\r";
  EXPECT_EQ(run_tavrel(o).exit_code, 0);
  // The field takes the 12 characters final-tabbed, which are then cut to eight and three:
  // FINAL-TA and BBE, without the last d.
  EXPECT_EQ(folder.read("FINAL-TA.BBE"), "x");
  EXPECT_EQ(folder.read("final-tabbed-export.txt"), "old");
}

}  // namespace
}  // namespace tavrel::testing
