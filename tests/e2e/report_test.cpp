// The real binary in scripts: keys piped in, no terminal. What a script sees is
// the output file, the report on standard output and the exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/child_process.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string source_bytes = "\"a,b\",c\r\n1,\"2\"\r\n";
const std::string converted_bytes = "a\tb\tc\r\n1\t2\r\n";

ChildResult run_in(const TempFolder& folder, const std::string& keys) {
  ChildOptions options;
  options.folder = folder.path();
  options.keys = keys;
  return run_tavrel(options);
}

TEST(Script, ConvertsAndExitsZero) {
  TempFolder folder;
  folder.write("data.csv", source_bytes);
  const auto result = run_in(folder, "\rdata.csv\rout.txt\r");
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
  ASSERT_TRUE(fs::exists(folder / "OUT.TXT"));  // created under the name's upper-case spelling
  EXPECT_EQ(folder.read("OUT.TXT"), converted_bytes);
  EXPECT_EQ(folder.read("data.csv"), source_bytes);
}

// What a Windows tool writes as "Unicode": converted by code unit, the mark
// kept, and a character whose low byte is 1Ah (U+011A) no end.
TEST(Script, ConvertsAUtf16SourceInEitherOrder) {
  struct Case {
    const char* name;
    std::string source;
    std::string converted;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"little-endian", "\xFF\xFE\"\0a\0,\0b\0\"\0,\0\x1A\x01\r\0\n\0\x1A\0x\0"s,
       "\xFF\xFE\x61\0\t\0b\0\t\0\x1A\x01\r\0\n\0"s},
      {"big-endian", "\xFE\xFF\0\"\0a\0,\0b\0\"\0,\x01\x1A\0\r\0\n\0\x1A\0x"s,
       "\xFE\xFF\0a\0\t\0b\0\t\x01\x1A\0\r\0\n"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("data.csv", c.source);
    const auto result = run_in(folder, "\rdata.csv\rout.txt\r");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(folder.read("OUT.TXT"), c.converted);
  }
}

TEST(Script, EmptiedPathNamesTheStartFolderRoot) {
  TempFolder folder;
  folder.write("DATA.CSV", source_bytes);
  // Three blanks over "C:\" leave an empty path: \DATA.CSV on the current drive.
  const auto result = run_in(folder, "   \rdata.csv\rout.txt\r");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(folder.read("OUT.TXT"), converted_bytes);
}

TEST(Script, PathToASubfolder) {
  TempFolder folder;
  fs::create_directory(folder / "work");
  folder.write("work/data.csv", source_bytes);
  const auto result = run_in(folder, "c:\\work\rdata.csv\rout.txt\r");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(folder.read("work/OUT.TXT"), converted_bytes);
}

struct FailureCase {
  const char* name;
  const char* keys;
  int exit_code;
  const char* message;
};

class ScriptFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ScriptFailure, ReportsOnStandardOutputWithItsNumber) {
  const auto& c = GetParam();
  TempFolder folder;
  folder.write("data.csv", source_bytes);
  const auto result = run_in(folder, c.keys);
  EXPECT_FALSE(result.timed_out);  // no key prompt without a terminal
  EXPECT_EQ(result.exit_code, c.exit_code);
  EXPECT_TRUE(is_report(result.out, c.message)) << result.out;
  EXPECT_EQ(folder.read("data.csv"), source_bytes);
  EXPECT_FALSE(fs::exists(folder / "OUT.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ScriptFailure,
    ::testing::Values(
        FailureCase{"missing_source", "\rmissing.csv\rout.txt\r", 53, "File not found"},
        FailureCase{"missing_folder", "C:\\NOWHERE\rdata.csv\rout.txt\r", 76, "Path not found"},
        FailureCase{"output_named_like_source", "\rdata.csv\rDATA.CSV\r", 55, "File already open"},
        FailureCase{"bad_name", "\rdata.csv\rout+.txt\r", 64, "Bad file name"},
        FailureCase{"device_as_path", "lpt1:\rdata.csv\rout.txt\r", 68, "Device unavailable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Script, KeysRunningOutEndNonZeroWithoutTouchingFiles) {
  TempFolder folder;
  folder.write("data.csv", source_bytes);
  folder.write("OUT.TXT", "old");
  for (const char* keys : {"", "\r", "\rdata.csv", "\rdata.csv\rout.txt"}) {
    const auto result = run_in(folder, keys);
    EXPECT_EQ(result.exit_code, 1) << '"' << keys << '"';
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folder.read("OUT.TXT"), "old");
  }
}

TEST(Script, ClosedStandardStreamsStillGiveTheExitCode) {
  TempFolder folder;
  ChildOptions options;
  options.folder = folder.path();
  options.keys = "\rmissing.csv\r";
  options.close_stdout = true;
  EXPECT_EQ(run_tavrel(options).exit_code, 53);

  ChildOptions no_input;
  no_input.folder = folder.path();
  no_input.close_stdin = true;
  EXPECT_EQ(run_tavrel(no_input).exit_code, 1);  // as if the keys ran out at once
}

}  // namespace
}  // namespace tavrel::testing
