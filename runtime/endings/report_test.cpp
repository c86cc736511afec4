// The report's bytes and the exit codes.
#include "runtime/endings/report.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/endings/messages.hpp"

#include <gtest/gtest.h>

#include "tests/report_pattern.hpp"

namespace tavrel {
namespace {

// Pins the report's exact bytes, the texts of the listed failure numbers, the location a raise
// carries and the exit codes. The first cases hand in fixed locations, so their expected strings
// are constant. The raising case goes through raise_error and compares two real locations with
// each other, since the numbers themselves depend on the file's name and lines.
TEST(Report, IsByteForByteWithLocation) {
  // The two spaces before "at" are the module name's padding and the leading space of the piece
  // after it.
  EXPECT_EQ(report_text(file_not_found, {0x00AB, 0x0123}),
            "\r\nFile not found in module TAVREL4  at address 00AB:0123\r\n");
}

TEST(Report, StartupClassHasNoLocation) {
  EXPECT_EQ(report_text(startup_initialization, {1, 2}),
            "\r\nError during run-time initialization\r\n");
  // 9007h is above 255 but below first_startup_error, 9800h, so it keeps its location.
  EXPECT_EQ(report_text(out_of_stack_space, {1, 2}),
            "\r\nOut of stack space in module TAVREL4  at address 0001:0002\r\n");
}

TEST(Report, MessagesForEveryNumber) {
  // clang-format off
  struct Case { ErrorNumber number; const char* text; };
  const Case cases[] = {
      {5, "Illegal function call"}, {7, "Out of memory"},      {25, "Device fault"},
      {53, "File not found"},       {55, "File already open"}, {57, "Device I/O error"},
      {61, "Disk full"},            {63, "Bad record number"}, {64, "Bad file name"},
      {67, "Too many files"},       {68, "Device unavailable"}, {70, "Permission denied"},
      {71, "Disk not ready"},       {72, "Disk-media error"},  {75, "Path/File access error"},
      {76, "Path not found"},       {0x9800, "Requires DOS 2.10 or later"},
      {0x9802, "Out of memory"},    {0x9803, "DOS memory-arena error"},
      {0x9804, "Far heap corrupt"},
      // No entry: the report still names something.
      {1, "Unprintable error"},     {200, "Unprintable error"}, {0x9999, "Unprintable error"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(error_message(c.number), c.text) << c.number;
  EXPECT_EQ(key_prompt_text(), "Hit any key to return to system");
}

TEST(Report, LocationNamesTheRaisingStatement) {
  // Both start as a normal end with a zero location, so the checks below pass only if the catches
  // filled them in.
  Ending first, second;
  try {
    raise_error(disk_full);
  } catch (const Ending& e) {
    first = e;
  }
  try {
    // Must stay on another line than the first raise: the location takes the line of the call
    // itself, so one shared helper or loop would give both the same number.
    raise_error(disk_full);
  } catch (const Ending& e) {
    second = e;
  }
  EXPECT_EQ(first.reason, Ending::Reason::failure);
  EXPECT_EQ(first.number, disk_full);
  EXPECT_EQ(first.where.first, second.where.first);    // same file
  EXPECT_NE(first.where.second, second.where.second);  // other line
  EXPECT_TRUE(testing::is_report(report_text(first.number, first.where), "Disk full"));
}

TEST(ExitCode, ZeroOnlyForTheNormalEnd) {
  using R = Ending::Reason;
  EXPECT_EQ(exit_code_for({R::normal_end, 0, {}, 0}), 0);
  EXPECT_EQ(exit_code_for({R::failure, 53, {}, 0}), 53);
  // 9801h is over 255, so the code falls back to 1, while 53 above passes through unchanged.
  EXPECT_EQ(exit_code_for({R::failure, 0x9801, {}, 0}), 1);
  EXPECT_EQ(exit_code_for({R::keys_ran_out, 0, {}, 0}), 1);
  // 128 + 15.
  EXPECT_EQ(exit_code_for({R::signal, 0, {}, 15}), 143);
}

}  // namespace
}  // namespace tavrel
