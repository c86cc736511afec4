// The whole program as a user meets it in a real 80x25 terminal: the start
// screen, a normal run to its final picture, the failures below their fields,
// and the ways out of a field.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/child_process.hpp"
#include "tests/report_pattern.hpp"
#include "tests/tmux_session.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// A corner, 78 bars and a corner fill the 80 columns. Each bar is several bytes in UTF-8, so the
// row is appended bar by bar and its size() is no column count.
std::string rule(const char* left, const char* right) {
  std::string row = left;
  for (int i = 0; i < 78; ++i) row += "═";
  return row + right;
}

// Padding is counted in bytes, so the text must be ASCII for the right edge to land in column 80.
// Text over 78 bytes would wrap the unsigned subtraction.
std::string framed(const std::string& inside) {
  return "║" + inside + std::string(78 - inside.size(), ' ') + "║";
}

// The prompt is padded or cut to 12 characters so that the brackets line up: "Path: " gains six
// blanks, while "Source File: " has 13 characters and loses its last blank. A value must not be
// longer than width.
std::string field(std::string prompt, const std::string& value, std::size_t width) {
  prompt.resize(12, ' ');
  return prompt + "[" + value + std::string(width - value.size(), ' ') + "]";
}

// The 25 rows as tmux shows them (trailing blanks trimmed), before any field is left.
ScreenRows start_screen() {
  // Indices here count from 0, while wait_for_row and the cursor count from 1: rows[7] is row 8.
  // The frame takes 24 rows and leaves the last one bare.
  ScreenRows rows(25, framed(""));
  rows[0] = rule("╔", "╗");
  rows[1] = framed("Tavrel Version 4.00");
  rows[2] = framed("Written and shared freely by the tavrel developers");
  rows[4] = framed("This filter will remove double quotes and convert commas to Tabs");
  rows[5] = framed("So Worksheets and Database files can be imported into Ventura DTP.");
  rows[7] = framed(field("Path: ", "C:\\", 22));
  rows[23] = rule("╚", "╝");
  rows[24] = "";
  return rows;
}

class MainFlowInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Waiting for the Path row keeps a test from typing before the program has drawn its first
  // field. EXPECT is used because ASSERT cannot return from a function that yields a value.
  std::unique_ptr<TmuxSession> start() {
    TmuxOptions o;
    o.folder = folder.path();
    o.command = "'" + tavrel_binary().string() + "'";
    auto tmux = std::make_unique<TmuxSession>(o);
    EXPECT_TRUE(tmux->wait_for_row(8, "║Path:"));
    return tmux;
  }

  // A member of the fixture, so it outlives the session a test holds as a local: the program's
  // terminal goes first, the folder after it.
  TempFolder folder;
};

TEST_F(MainFlowInTmux, StartScreen) {
  auto tmux = start();
  const ScreenRows expected = start_screen();
  // The Path row can show up before the rest is drawn, so the whole picture is waited for.
  ASSERT_TRUE(tmux->wait_until([&](const ScreenRows& rows) { return rows == expected; },
                               format_rows(expected)));
  // Column 15 is the field's first character: one for the frame, twelve for the prompt, one for
  // the bracket.
  EXPECT_EQ(tmux->cursor(), (PaneCursor{8, 15, true}));
}

TEST_F(MainFlowInTmux, NormalRunLeavesItsFinalPictureAboveTheShell) {
  // The quoted commas are there on purpose: they become tabs like the others, so "name, first"
  // comes out as two columns.
  const std::string source = "\"name, first\",\"city\"\r\n\"Lee, A\",Oslo\r\n";
  folder.write("data.csv", source);
  auto tmux = start();
  tmux->send_keys({"Enter"});
  tmux->send_text("data.csv");
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "║Output File:["));
  tmux->send_text("out.txt");
  tmux->send_keys({"Enter"});
  ASSERT_EQ(tmux->wait_for_exit(), 0);
  ASSERT_TRUE(tmux->wait_for_row(25, "[exit 0]"));

  // Only the rows the run writes are changed, so stray output anywhere else fails the comparison.
  ScreenRows expected = start_screen();
  expected[8] = framed(field("Source File: ", "data.csv", 12));
  expected[9] = framed(field("Output File: ", "out.txt", 12));
  expected[10] = framed("Conversion in process");
  expected[11] = framed("% Completed  100%");
  expected[14] = framed("Thank you for using a shareware product!");
  expected[24] = "[exit 0]";
  EXPECT_EQ(tmux->capture(), expected) << format_rows(tmux->capture());
  EXPECT_EQ(folder.read("OUT.TXT"), "name\t first\tcity\r\nLee\t A\tOslo\r\n");
  EXPECT_TRUE(stty_shows_cooked_mode(tmux->stty_after()));
}

TEST_F(MainFlowInTmux, OutputNamedLikeTheSourceIsReportedBelowItsField) {
  folder.write("data.csv", "a,b\r\n");
  auto tmux = start();
  tmux->send_keys({"Enter"});
  tmux->send_text("data.csv");
  tmux->send_keys({"Enter"});
  // The source's name in the other case must count as the same file.
  tmux->send_text("DATA.CSV");
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(13, "Hit any key to return to system"));
  const ScreenRows rows = tmux->capture();
  // The location in the report varies, so it is matched by pattern; regex_match still holds the
  // whole row to it.
  EXPECT_TRUE(std::regex_match(rows[10], std::regex("File already open" + report_location + " +║")))
      << format_rows(rows);
  EXPECT_EQ(rows[11], framed(""));
  EXPECT_EQ(tmux->exit_status(), std::nullopt) << "waits for a key";
  tmux->send_keys({"Space"});
  EXPECT_EQ(tmux->wait_for_exit(), 55);
  // The refusal has to come before the output is opened for writing, which would have emptied the
  // source.
  EXPECT_EQ(folder.read("data.csv"), "a,b\r\n");
}

TEST_F(MainFlowInTmux, EscTwelveCharactersAndAnEmptiedPath) {
  fs::create_directory(folder / "sub");
  folder.write("sub/abcdefgh.csv", "x,\"y\"");
  auto tmux = start();
  // Esc takes the path as edited; twelve characters fill the name field and
  // leave it without Enter.
  tmux->send_text("C:\\SUB");
  tmux->send_keys({"Escape"});
  ASSERT_TRUE(tmux->wait_for_row(9, "║Source File:["));
  tmux->send_text("ABCDEFGH.CSV");
  ASSERT_TRUE(tmux->wait_for_row(10, "║Output File:["));
  tmux->send_text("out.txt");
  tmux->send_keys({"Enter"});
  ASSERT_EQ(tmux->wait_for_exit(), 0);
  // An output name without a folder lands in the one given as Path.
  EXPECT_EQ(folder.read("sub/OUT.TXT"), "x\ty");

  // Del three times empties "C:\": the names are then taken from the start folder.
  TempFolder second;
  second.write("DATA.CSV", "1,2");
  TmuxOptions o;
  o.folder = second.path();
  o.command = "'" + tavrel_binary().string() + "'";
  TmuxSession again(o);
  ASSERT_TRUE(again.wait_for_row(8, "║Path:"));
  // The cursor starts on the first character, so three presses of DC, tmux's name for Delete, take
  // "C", ":" and "\".
  again.send_keys({"DC", "DC", "DC"});
  ASSERT_TRUE(again.wait_for_row(8, "║Path:       [" + std::string(22, ' ') + "]"));
  again.send_keys({"Enter"});
  again.send_text("data.csv");
  again.send_keys({"Enter"});
  again.send_text("out.txt");
  again.send_keys({"Enter"});
  ASSERT_EQ(again.wait_for_exit(), 0);
  EXPECT_EQ(second.read("OUT.TXT"), "1\t2");
}

// A source large enough that the percentage is seen moving; SIGINT from outside
// then ends the run with the terminal given back.
TEST_F(MainFlowInTmux, LivePercentageAndAnInterruptedConversion) {
  {
    const int fd = open((folder / "BIG.CSV").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 16 GiB; the shift is done in off_t because it would overflow an int.
    ASSERT_EQ(ftruncate(fd, off_t{16} << 30), 0);  // sparse: no disk used for the source
    close(fd);
  }
  const std::string pid_file = (folder / "tavrel.pid").string();
  TmuxOptions o;
  o.folder = folder.path();
  // exec keeps the shell's process number, so the one written by echo $$ is that of tavrel itself
  // and SIGINT reaches it directly. "$0" is the binary's path, passed after the script.
  o.command = "sh -c 'echo $$ > " + pid_file + "; exec \"$0\"' '" + tavrel_binary().string() + "'";
  TmuxSession tmux(o);
  ASSERT_TRUE(tmux.wait_for_row(8, "║Path:"));
  tmux.send_keys({"Enter"});
  tmux.send_text("big.csv");
  tmux.send_keys({"Enter"});
  tmux.send_text("out.txt");
  tmux.send_keys({"Enter"});
  // Matches 0 to 99 only, so a finished run cannot pass for a moving one.
  const std::regex moving("║% Completed ([0-9]|[1-9][0-9]) +║");
  ASSERT_TRUE(
      tmux.wait_until([&](const ScreenRows& rows) { return std::regex_match(rows[11], moving); },
                      "row 12 showing a percentage below 100", std::chrono::seconds(20)));
  // Too small a terminal while it converts, then big enough again.
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for_row(20, "needs a terminal of 80 by 24"));
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.wait_until(
      [&](const ScreenRows& rows) {
        // The size is checked first: a picture taken before the resize has 20 rows, and rows[23]
        // would lie beyond its end.
        return rows.size() == 25 && rows[0] == rule("╔", "╗") && rows[23] == rule("╚", "╝");
      },
      "the whole frame again", std::chrono::seconds(20)));
  EXPECT_EQ(tmux.exit_status(), std::nullopt) << "still converting";
  kill(std::stoi(folder.read("tavrel.pid")), SIGINT);
  // The shell's convention for a death by signal: 128 + 2 = 130.
  EXPECT_EQ(tmux.wait_for_exit(), 128 + SIGINT);
  EXPECT_TRUE(stty_shows_cooked_mode(tmux.stty_after()));
  // What was converted so far may be large. Removing a file that is not there is no error, so this
  // holds either way.
  fs::remove(folder / "OUT.TXT");
}

// Terminals it cannot draw on are reported at start, without garbage; a C
// locale still gets the whole program, drawn with what that locale can show.
TEST_F(MainFlowInTmux, TerminalsItCannotDrawOnAreReportedAtStart) {
  for (const char* command : {"env -u TERM", "env TERM=dumb", "env TERM=no-such-terminal"}) {
    TmuxOptions o;
    o.folder = folder.path();
    o.command = std::string(command) + " '" + tavrel_binary().string() + "'";
    TmuxSession tmux(o);
    EXPECT_EQ(tmux.wait_for_exit(), 1) << command;
    const ScreenRows rows = tmux.capture();
    EXPECT_EQ(rows[1], "Error during run-time initialization") << command << format_rows(rows);
  }
}

TEST_F(MainFlowInTmux, CLocaleRunsWithAPlainFallback) {
  TmuxOptions o;
  o.folder = folder.path();
  o.lang = "C";
  o.command = "'" + tavrel_binary().string() + "'";
  TmuxSession tmux(o);
  // Matched without the frame character, which a C locale cannot show as ║.
  ASSERT_TRUE(tmux.wait_for_row(8, "Path:       [C:\\"));
  tmux.send_keys({"Enter"});
  tmux.send_text("none.csv");
  tmux.send_keys({"Enter"});
  // Row 10 is where the Output File field would stand: a missing source is reported before an
  // output is asked for.
  ASSERT_TRUE(tmux.wait_for_row(10, "File not found in module TAVREL4"));
  tmux.send_keys({"Enter"});
  EXPECT_EQ(tmux.wait_for_exit(), 53);
  EXPECT_TRUE(stty_shows_cooked_mode(tmux.stty_after()));
}

}  // namespace
}  // namespace tavrel::testing
