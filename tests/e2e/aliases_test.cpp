// Long host names through the real binary: each is reached by its short alias,
// for sources, outputs and folders on the way, `--names` lists what to type,
// and the other options answer and exit.
#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/child_process.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// A field ends by itself when its last position is typed: Enter only ends a
// shorter value.
std::string typed(const std::string& value, std::size_t width) {
  return value.size() < width ? value + "\r" : value;
}

ChildResult convert(const fs::path& folder, const std::string& path, const std::string& source,
                    const std::string& output) {
  ChildOptions o;
  o.folder = folder;
  o.keys = typed(path, 22) + typed(source, 12) + typed(output, 12);
  o.environment = {"LC_ALL=C"};
  return run_tavrel(o);
}

ChildResult with_arguments(const fs::path& folder, std::vector<std::string> arguments) {
  ChildOptions o;
  o.folder = folder;
  o.arguments = std::move(arguments);
  o.environment = {"LC_ALL=C"};  // --names in the order ls gives there
  return run_tavrel(o);
}

// The 8.3 name --names gives a host name, or "" when it lists none for it.
std::string listed_short_name(const fs::path& folder, const std::string& host_name) {
  std::istringstream lines(with_arguments(folder, {"--names"}).out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string short_name, host;
    words >> short_name >> host;
    if (host == "<DIR>") words >> host;
    if (host == host_name && line.find("unreachable") == std::string::npos) return short_name;
  }
  return "";
}

class Aliases : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("country-codes.csv", "\"AD\",\"Andorra\"\r\n");
    folder.write("dataWithComma", "a,\"b,c\"\n");
    folder.write("large-dataset.csv", "old bytes, longer than the new ones");
    fs::create_directory(folder / "my exports");
    folder.write("my exports/q1 report 2024.csv", "q,1\n");
  }
  TempFolder folder;
};

TEST_F(Aliases, ASourceIsReachedByItsAliasInAnyCase) {
  struct Case {
    std::string path;
    const char* source;
    int exit_code;
    const char* converted;  // into OUT.TXT beside the source
  };
  const Case cases[] = {
      {"", "COUNTR~1.CSV", 0, "AD\tAndorra\r\n"},
      {"", "countr~1.csv", 0, "AD\tAndorra\r\n"},
      {"", "DATAWI~1", 0, "a\tb\tc\n"},
      {"C:\\MYEXPO~1", "Q1REPO~1.CSV", 0, "q\t1\n"},
      {"c:\\myexpo~1", "q1repo~1.csv", 0, "q\t1\n"},
      // Typed in full, a long name is cut to eight-plus-three, which nothing is called.
      {"", "country-codes.csv", 53, nullptr},
      {"", "COUNTR~2.CSV", 53, nullptr},
      {"C:\\MY EXPORTS", "Q1REPO~1.CSV", 76, nullptr},
  };
  for (const auto& c : cases) {
    const auto r = convert(folder.path(), c.path, c.source, "out.txt");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.path << " " << c.source << r.out;
    const std::string output = c.path.empty() ? "OUT.TXT" : "my exports/OUT.TXT";
    if (c.converted) {
      EXPECT_EQ(folder.read(output), c.converted) << c.source;
    }
    fs::remove(folder / output);
  }
}

TEST_F(Aliases, AnOutputAliasReplacesTheFileItNamesAndANewOneTakesItsTypedName) {
  ASSERT_EQ(convert(folder.path(), "", "DATAWI~1", "large-~1.csv").exit_code, 0);
  EXPECT_EQ(folder.read("large-dataset.csv"), "a\tb\tc\n");
  ASSERT_EQ(convert(folder.path(), "", "DATAWI~1", "fresh~1.txt").exit_code, 0);
  EXPECT_EQ(folder.read("FRESH~1.TXT"), "a\tb\tc\n");
  EXPECT_FALSE(fs::exists(folder / "LARGE-~1.CSV"));
  // The same file by its alias and by another road is still the same file.
  EXPECT_EQ(convert(folder.path(), "", "DATAWI~1", "datawi~1").exit_code, 55);
  EXPECT_EQ(folder.read("dataWithComma"), "a,\"b,c\"\n");
}

TEST_F(Aliases, ANameBesideAnotherWithTheSameBasisNeverOpensTheWrongFile) {
  EXPECT_EQ(listed_short_name(folder.path(), "country-codes.csv"), "COUNTR~1.CSV");
  folder.write("country-names.csv", "\"FR\",\"France\"\n");
  // Both now take hashed aliases: the old one names neither file.
  EXPECT_EQ(convert(folder.path(), "", "COUNTR~1.CSV", "out.txt").exit_code, 53);
  const std::string codes = listed_short_name(folder.path(), "country-codes.csv");
  const std::string names = listed_short_name(folder.path(), "country-names.csv");
  ASSERT_EQ(codes.size(), 12u);
  ASSERT_NE(codes, names);
  EXPECT_EQ(codes.substr(0, 2), "CO");
  ASSERT_EQ(convert(folder.path(), "", names, "out.txt").exit_code, 0);
  EXPECT_EQ(folder.read("OUT.TXT"), "FR\tFrance\n");
  // A real file spelled like an alias wins over it.
  folder.write(codes, "own,name");
  fs::remove(folder / "OUT.TXT");
  ASSERT_EQ(convert(folder.path(), "", codes, "out.txt").exit_code, 0);
  EXPECT_EQ(folder.read("OUT.TXT"), "own\tname");
}

TEST_F(Aliases, NamesListsTheStartFolderAsTheProgramSeesIt) {
  folder.write("Data.csv", "x");
  folder.write("data.csv", "y");
  folder.write("caf\xE9.csv", "latin-1 name");
  folder.write("\xE2\x82\xAC.txt", "euro");
  const auto r = with_arguments(folder.path(), {"--names"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // By host name, as ls sorts them in the C locale.
  EXPECT_EQ(r.out,
            "DATA.CSV            Data.csv\n"
            "-                   caf\\xe9.csv  (unreachable: the name is not UTF-8)\n"
            "COUNTR~1.CSV        country-codes.csv\n"
            "DATA.CSV            data.csv  (unreachable: another file has this 8.3 name)\n"
            "DATAWI~1            dataWithComma\n"
            "LARGE-~1.CSV        large-dataset.csv\n"
            "MYEXPO~1     <DIR>  my exports\n"
            "_~1.TXT             \xE2\x82\xAC.txt\n"
            "A name of 12 characters fills its field, which then ends by itself: type the next "
            "name\n"
            "right after it, with no Enter between (\\rCOUNTR~1.CSVout.txt\\r).\n");
}

TEST(Options, HelpAndVersionAnswerAndAnyOtherArgumentRunsAndIsSaidNotRead) {
  TempFolder folder;
  const auto help = with_arguments(folder.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* told :
       {"Usage: tavrel", "--names", "COUNTR~1.CSV", "Exit codes", "man tavrel"}) {
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
  }
  const auto short_help = with_arguments(folder.path(), {"-h"});
  EXPECT_EQ(short_help.exit_code, 0);
  EXPECT_EQ(short_help.out, help.out);
  for (const char* spelling : {"--version", "-V"}) {
    const auto version = with_arguments(folder.path(), {spelling});
    EXPECT_EQ(version.exit_code, 0) << spelling;
    EXPECT_EQ(version.out, "tavrel 4.00\n") << spelling;
  }

  folder.write("data.csv", "a,b");
  ChildOptions o;
  o.folder = folder.path();
  o.arguments = {"data.csv", "-v"};
  o.keys = "\rdata.csv\rout.txt\r";
  const auto run = run_tavrel(o);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb");
  EXPECT_EQ(run.err,
            "tavrel: tavrel reads no arguments (data.csv ... was not read); tavrel --help says how "
            "to use it\n");
}

// An option is its whole name: anything longer or shorter is an argument like
// any other, and the run goes on as if none were given.
TEST(Options, OnlyTheWholeNameIsAnOption) {
  TempFolder folder;
  folder.write("data.csv", "a,b");
  for (const char* almost : {"--nam", "--names2", "--help-me", "--hel", "--versio", "-names"}) {
    SCOPED_TRACE(almost);
    ChildOptions o;
    o.folder = folder.path();
    o.arguments = {almost};
    o.keys = "\rdata.csv\rout.txt\r";
    const auto run = run_tavrel(o);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(folder.read("OUT.TXT"), "a\tb");
    fs::remove(folder / "OUT.TXT");
  }
}

// The listing's exit status says how it went: 0 for the listing, the error's
// number when the folder cannot be listed, as a run's would be. As root every
// folder can be read, so the refusal is a plain user's.
TEST(Options, NamesExitsWithWhatHappened) {
  TempFolder folder;
  const fs::path binary = folder / "tavrel-copy";
  fs::copy_file(tavrel_binary(), binary);
  fs::permissions(binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(folder / "closed");
  folder.write("closed/data.csv", "a,b");
  // The user may enter the folder but not read it.
  fs::permissions(folder / "closed", fs::perms::owner_all | fs::perms::others_exec);
  ChildOptions o;
  o.binary = binary;
  o.arguments = {"--names"};
  o.folder = folder / "closed";
  const auto listed = run_tavrel(o);
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_TRUE(listed.out.starts_with("DATA.CSV            data.csv\nA name of 12 characters"))
      << listed.out;
  o.in_child = [] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(120);
  };
  const auto refused = run_tavrel(o);
  // A start folder that cannot be read is an unavailable device, as for a run.
  EXPECT_EQ(refused.exit_code, 68) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "tavrel: the start folder cannot be listed: Device unavailable\n");
}

}  // namespace
}  // namespace tavrel::testing
