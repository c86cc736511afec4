// The whole flow in the console model, with scripted keys and real files: the
// pictures a user sees, row by row, and the closing steps after a failure.
#include "app/main_program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/closing_steps.hpp"
#include "runtime/host/host_files.hpp"
#include "tests/report_pattern.hpp"
#include "tests/scripted_keys.hpp"
#include "tests/start_folder.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel {
namespace {

using testing::TempFolder;

std::string framed(const std::string& inside) {
  return "║" + inside + std::string(78 - inside.size(), ' ') + "║";
}

std::string edge(const char* left, const char* right) {
  std::string row = left;
  for (int i = 0; i < 78; ++i) row += "═";
  return row + right;
}

// A prompt from column 2 and its field: "[" on column 14, the value padded to
// the field's width from column 15, "]" after it.
std::string field(const std::string& prompt, const std::string& value, std::size_t width) {
  std::string row = prompt;
  row.resize(12, ' ');  // a 13-character prompt loses its blank under the "["
  return row + "[" + value + std::string(width - value.size(), ' ') + "]";
}

std::vector<std::string> start_rows() {
  std::vector<std::string> rows(25, framed(""));
  rows[0] = edge("╔", "╗");
  rows[1] = framed("Tavrel Version 4.00");
  rows[2] = framed("Written and shared freely by the tavrel developers");
  rows[4] = framed("This filter will remove double quotes and convert commas to Tabs");
  rows[5] = framed("So Worksheets and Database files can be imported into Ventura DTP.");
  rows[23] = edge("╚", "╝");
  rows[24] = std::string(80, ' ');
  return rows;
}

struct FlowRun {
  Console console;
  FileTable files;
  ScriptedKeys keys;
  NoDisplay display;
  Session session{console, files, keys, display};
  Progress record;
  Ending ending;

  // path_keys are pressed first, then each byte of typed is a key.
  FlowRun(const TempFolder& folder, std::string_view typed,
          std::initializer_list<KeyCode> path_keys = {})
      : files(testing::start_folder(folder)), keys(path_keys) {
    keys.add(typed);
    try {
      main_program(session, record);
    } catch (const Ending& e) {
      ending = e;
    }
  }
};

// Path "." reaches the test's own folder on every host: typed over the preset
// C:\, the rest deleted. On Windows C:\ is a real drive, which every test would
// share; Enter comes with the keys typed after.
constexpr std::initializer_list<KeyCode> start_path{'.', key::del, key::del};

void expect_picture(const Console& con, const std::vector<std::string>& rows) {
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(picture_row(con, r), rows[r - 1]) << "row " << r;
}

TEST(MainProgram, NormalRunLeavesTheFinalPicture) {
  TempFolder folder;
  folder.write("data.csv", "\"a,b\",c\r\n");
  FlowRun run(folder, "\rdata.csv\rout.txt\r");
  EXPECT_EQ(run.ending.reason, Ending::Reason::normal_end);
  auto rows = start_rows();
  rows[7] = framed(field("Path: ", "C:\\", 22));
  rows[8] = framed(field("Source File: ", "data.csv", 12));
  rows[9] = framed(field("Output File: ", "out.txt", 12));
  rows[10] = framed("Conversion in process");
  rows[11] = framed("% Completed  100%");
  rows[14] = framed("Thank you for using a shareware product!");
  expect_picture(run.console, rows);
  EXPECT_EQ(run.console.row, 16);
  EXPECT_EQ(run.console.column, 5);
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb\tc\r\n");
  EXPECT_FALSE(run.files.is_open(1));
  EXPECT_FALSE(run.files.is_open(2));
}

TEST(MainProgram, FieldsEndByEscAndByTypingPastTheirEnd) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  folder.write("sub/ABCDEFGH.CSV", "x,y");
  // Esc leaves the path as edited so far; twelve characters fill the name field
  // and leave it without Enter.
  FlowRun run(folder,
              "C:\\SUB\x1b"
              "ABCDEFGH.CSVout.txt\r");
  EXPECT_EQ(run.ending.reason, Ending::Reason::normal_end);
  EXPECT_EQ(picture_row(run.console, 8), framed(field("Path: ", "C:\\SUB", 22)));
  EXPECT_EQ(picture_row(run.console, 9), framed(field("Source File: ", "ABCDEFGH.CSV", 12)));
  EXPECT_EQ(folder.read("sub/OUT.TXT"), "x\ty");
}

// The keys the README gives for the start folder, on every host.
TEST(MainProgram, PathDotTypedOverThePresetIsTheStartFolder) {
  TempFolder folder;
  folder.write("data.csv", "a,b");
  FlowRun run(folder, "\rdata.csv\rout.txt\r", start_path);
  EXPECT_EQ(run.ending.reason, Ending::Reason::normal_end);
  EXPECT_EQ(picture_row(run.console, 8), framed(field("Path: ", ".", 22)));
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb");
}

TEST(MainProgram, MissingSourceStopsBeforeTheOutputPrompt) {
  TempFolder folder;
  FlowRun run(folder, "\rnone.csv\rout.txt\r", start_path);
  EXPECT_EQ(run.ending.reason, Ending::Reason::failure);
  EXPECT_EQ(run.ending.number, file_not_found);
  EXPECT_EQ(picture_row(run.console, 10), framed(""));
  EXPECT_FALSE(std::filesystem::exists(folder / "OUT.TXT"));
}

// The closing steps with standard output on the terminal: the report goes into
// the picture below the cursor's row, then the key prompt.
TEST(Termination, ReportAndKeyPromptStandBelowTheField) {
  TempFolder folder;
  folder.write("data.csv", "abc");
  FlowRun run(folder, "\rdata.csv\rDATA.CSV\r");
  ASSERT_EQ(run.ending.number, file_already_open);
  EXPECT_TRUE(run.files.is_open(1));

  run.keys.add("k");
  bool restored = false;
  ClosingOutlets outlets;
  outlets.stdout_in_model = true;
  outlets.key_prompt = true;
  outlets.restore_display = [&] { restored = true; };
  const int code = terminate_run(run.session, run.ending, outlets);

  EXPECT_EQ(code, 55);
  EXPECT_TRUE(restored);
  EXPECT_FALSE(run.files.is_open(1));
  EXPECT_EQ(run.keys.left(), 0u);  // the prompt waited for the key
  EXPECT_TRUE(
      std::regex_search(picture_row(run.console, 11),
                        std::regex("^File already open" + testing::report_location + " +║$")))
      << picture_row(run.console, 11);
  EXPECT_EQ(picture_row(run.console, 12).substr(0, 3), "║");
  EXPECT_EQ(picture_row(run.console, 13).substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(run.console.row, 14);
  EXPECT_EQ(run.console.column, 1);
  EXPECT_EQ(folder.read("data.csv"), "abc");
}

// Standard output sent to a file beside a screen: the file gets the report,
// the screen shows it too, and the prompt waits there alone.
TEST(Termination, RedirectedOutputBesideAScreenGetsTheReportAndTheScreenShowsIt) {
  TempFolder folder;
  FlowRun run(folder, "\rnone.csv\r");
  run.keys.add("k");
  std::string written;
  ClosingOutlets outlets;
  outlets.report_on_screen = true;
  outlets.key_prompt = true;
  outlets.write_stdout = [&](std::string_view bytes) { written += bytes; };
  EXPECT_EQ(terminate_run(run.session, run.ending, outlets), 53);
  EXPECT_TRUE(std::regex_match(
      written, std::regex("\r\nFile not found" + testing::report_location + "\r\n")))
      << written;
  EXPECT_TRUE(std::regex_search(picture_row(run.console, 10),
                                std::regex("^File not found" + testing::report_location)))
      << picture_row(run.console, 10);
  EXPECT_EQ(picture_row(run.console, 12).substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(run.keys.left(), 0u);
}

TEST(Termination, RedirectedOutputGetsTheReportAndThePictureStays) {
  TempFolder folder;
  FlowRun run(folder, "\rnone.csv\r", start_path);
  const Console before = run.console;
  std::string written;
  ClosingOutlets outlets;
  outlets.write_stdout = [&](std::string_view bytes) { written += bytes; };
  EXPECT_EQ(terminate_run(run.session, run.ending, outlets), 53);
  EXPECT_EQ(written.substr(0, 16), "\r\nFile not found");
  EXPECT_EQ(picture(run.console), picture(before));
}

}  // namespace
}  // namespace tavrel
