// The engine on real files in a fresh folder: what the output holds, what row 12
// of the console shows, and that a signal ends a long conversion.
#include "convert/convert_stream.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/start_folder.hpp"
#include "tests/temp_folder.hpp"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

#include "convert/percentage.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/endings/interruptions.hpp"
#include "runtime/host/host_files.hpp"
#include "tests/reference_conversion.hpp"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::converted_by_reference;
using testing::random_source;
using testing::random_utf16_source;
using testing::utf16_of;

constexpr int row = 12;

using testing::TempFolder;

// Keeps row 12 as it stood at every tick, and as it was finally shown.
class RecordingDisplay final : public Display {
 public:
  std::vector<std::string> ticked;
  std::vector<std::string> shown;
  void tick(const Console& con) override { ticked.push_back(picture_row(con, row)); }
  void show(const Console& con) override { shown.push_back(picture_row(con, row)); }
};

struct Converted {
  std::string output;
  Console con;
  RecordingDisplay display;
  bool files_closed = false;
};

void open_both(FileTable& files) {
  files.open_file("SRC.CSV", 1, FileMode::sequential_input);
  files.open_file("OUT.TXT", 2, FileMode::sequential_output);
}

Converted convert(std::string_view source, std::optional<std::string> old_output = {}) {
  TempFolder folder;
  folder.write("SRC.CSV", source);
  if (old_output) folder.write("OUT.TXT", *old_output);
  Converted c;
  FileTable files(testing::start_folder(folder));
  open_both(files);
  convert_stream(c.con, files, c.display);
  c.files_closed = !files.is_open(1) && !files.is_open(2);
  c.output = folder.read("OUT.TXT");
  return c;
}

std::string padded(std::string text) { return text + std::string(80 - text.size(), ' '); }

std::string progress_row(int percent) { return padded(" % Completed" + percentage_text(percent)); }

const std::string closed_after_progress = padded(" % Completed  100%");
const std::string closed_without_progress = padded(std::string(14, ' ') + "100%");

// Up to the first 1Ah byte, or for a source with a UTF-16 mark the first 001A unit.
std::size_t bytes_taken(std::string_view source) {
  const bool little_endian = source.starts_with("\xFF\xFE");
  if (!little_endian && !source.starts_with("\xFE\xFF")) {
    return std::min(source.find('\x1A'), source.size());
  }
  const std::string_view end_unit(little_endian ? "\x1A\0" : "\0\x1A", 2);
  for (std::size_t at = 0; at + 1 < source.size(); at += 2) {
    if (source.substr(at, 2) == end_unit) return at;
  }
  return source.size();
}

// Everything a run leaves besides the output: row 12 and the cursor as the
// per-byte loop would, one tick per input block (a regular file fills every
// read), the last one showing the percentage for the whole count, the files
// closed and the final picture shown.
void expect_finished_run(const Converted& c, std::string_view source) {
  const std::size_t taken = bytes_taken(source);
  EXPECT_EQ(picture_row(c.con, row), taken ? closed_after_progress : closed_without_progress);
  EXPECT_EQ(c.con.row, row + 1);
  EXPECT_EQ(c.con.column, 1);
  EXPECT_TRUE(c.files_closed);
  ASSERT_EQ(c.display.shown.size(), 1u);
  EXPECT_EQ(c.display.shown.back(), picture_row(c.con, row));
  EXPECT_EQ(c.display.ticked.size(), (taken + block_size - 1) / block_size);
  if (taken > 0) {
    ASSERT_FALSE(c.display.ticked.empty());
    const auto length = static_cast<std::int64_t>(source.size());
    EXPECT_EQ(c.display.ticked.back(), progress_row(percentage(taken, length)));
  }
}

// Each case's source converted whole; an empty output stands for what the
// reference rule makes of the source. Sizes first: a long output that differs
// is not printed.
template <typename Cases>
void expect_each_converted(const Cases& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted run = convert(c.source);
    const std::string expected = c.output.empty() ? converted_by_reference(c.source) : c.output;
    EXPECT_EQ(run.output.size(), expected.size());
    EXPECT_TRUE(run.output == expected);
    expect_finished_run(run, c.source);
  }
}

std::string plain(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

std::string every_byte_value() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

std::string every_byte_value_but_1Ah() {
  std::string bytes = every_byte_value();
  bytes.erase(0x1A, 1);
  return bytes;
}

TEST(ConvertStream, SourcesAndTheirOutputs) {
  const std::size_t b = block_size;
  struct Case {
    std::string name;
    std::string source;
    std::string output;
  };
  const Case small[] = {
      {"line", "a,b\r\n", "a\tb\r\n"},
      {"quoted comma", "\"x,y\",3", "x\ty\t3"},
      {"doubled quote", "a\"\"b", "ab"},
      {"one quote", "\"", ""},
      {"empty", "", ""},
      {"1Ah first",
       "\x1A"
       "a,b",
       ""},
      {"1Ah inside",
       "a,\x1A"
       "b,c",
       "a\t"},
      {"every byte value", every_byte_value(), every_byte_value().substr(0, 0x1A)},
  };
  for (const auto& c : small) {
    SCOPED_TRACE(c.name);
    const Converted run = convert(c.source);
    EXPECT_EQ(run.output, c.output);
    expect_finished_run(run, c.source);
  }

  std::string every = every_byte_value_but_1Ah();
  std::string every_expected;
  for (char byte : every) {
    if (byte != '"') every_expected += byte == ',' ? '\t' : byte;
  }
  // Around the block edges of the input, and of the output, which lags the
  // input by the quotes left out.
  const Case large[] = {
      {"every byte value but 1Ah", every, every_expected},
      {"commas across the edge", plain(b - 1) + ",," + plain(9), ""},
      {"quotes across the edge", plain(b - 1) + "\"\"" + plain(9), ""},
      {"1Ah right after the edge", plain(b) + "\x1A" + plain(9), plain(b)},
      {"1Ah first in the third block", plain(2 * b) + "\x1A,", plain(2 * b)},
      {"exactly one block", plain(b), plain(b)},
      {"one block and a byte", plain(b) + ",", plain(b) + "\t"},
      {"two blocks", plain(2 * b), plain(2 * b)},
      {"output edge on a comma", "\"" + plain(b - 1) + ",\"" + plain(b), ""},
      {"output edge on a quote", "\"\"" + plain(b - 2) + "\",\"" + plain(b), ""},
  };
  expect_each_converted(large);
}

// A short source is converted where it was read, in one buffer sized to it in
// whole pages: the sizes at and around the page edges of that buffer.
TEST(ConvertStream, ShortSourcesAtTheEdgesOfTheirBuffer) {
  std::mt19937_64 rng(5);
  for (const std::size_t length : {1u, 4095u, 4096u, 4097u, 8191u, 65536u}) {
    SCOPED_TRACE("source of " + std::to_string(length) + " bytes");
    const std::string source = random_source(rng, length);
    const Converted run = convert(source);
    ASSERT_TRUE(run.output == converted_by_reference(source));
    expect_finished_run(run, source);
  }
}

// A source that grows after it was opened (within its buffer, past it, past a
// block), which its buffer then no longer holds, or that ends at a 1Ah in the
// first block and then grows. Windows lets nobody write to an open source.
TEST(ConvertStream, SourcesThatGrowAfterTheirOpen) {
  std::mt19937_64 rng(6);
  struct Growth {
    std::size_t at_open;
    std::size_t added;
    std::size_t mark_at = std::string::npos;  // a 1Ah there, and nowhere else
  };
  const Growth growths[] = {{100, 50},          {4000, 200},         {4096, 5000},
                            {5000, block_size}, {block_size - 1, 2}, {100, 5000, 50},
                            {100, 5000, 4095}};
  for (const auto& g : growths) {
    SCOPED_TRACE(std::to_string(g.at_open) + " bytes and " + std::to_string(g.added) + " more");
    std::string source = random_source(rng, g.at_open + g.added);
    std::replace(source.begin(), source.end(), '\x1A', 'z');
    if (g.mark_at != std::string::npos) source[g.mark_at] = '\x1A';
    TempFolder folder;
    folder.write("SRC.CSV", source.substr(0, g.at_open));
    FileTable files(testing::start_folder(folder));
    open_both(files);
    {
      std::ofstream more(folder.path() / "SRC.CSV", std::ios::binary | std::ios::app);
      more << source.substr(g.at_open);
      ASSERT_TRUE(more.good());
    }
    Console con;
    RecordingDisplay display;
    convert_stream(con, files, display);
    const std::string output = folder.read("OUT.TXT");
    EXPECT_EQ(output.size(), converted_by_reference(source).size());
    EXPECT_TRUE(output == converted_by_reference(source));
    EXPECT_EQ(picture_row(con, row), closed_after_progress);
  }
}

TEST(ConvertStream, RandomSourcesMatchTheByteRule) {
  std::mt19937_64 rng(4);
  for (int round = 0; round < 8; ++round) {
    const auto length = std::uniform_int_distribution<std::size_t>(0, 3 * block_size + 17)(rng);
    const std::string source = random_source(rng, length);
    SCOPED_TRACE("source of " + std::to_string(length) + " bytes, round " + std::to_string(round));
    const Converted run = convert(source);
    ASSERT_TRUE(run.output == converted_by_reference(source));
    expect_finished_run(run, source);
    // The percentage never goes back.
    EXPECT_TRUE(std::is_sorted(run.display.ticked.begin(), run.display.ticked.end(),
                               [](const std::string& a, const std::string& b) {
                                 return std::stoi(a.substr(12)) < std::stoi(b.substr(12));
                               }));
  }
}

// By code unit in either order, the mark included; every other source by bytes.
TEST(ConvertStream, SourcesWithAUtf16Mark) {
  using namespace std::string_literals;
  const std::size_t b = block_size;
  struct Case {
    std::string name;
    std::string source;
    std::string output;  // empty: the reference's
  };
  std::vector<Case> cases;
  for (const bool big : {false, true}) {
    const std::string mark = big ? "\xFE\xFF" : "\xFF\xFE";
    const std::string in_order = big ? " big-endian" : " little-endian";
    // U+011A in the source's order: its 1Ah byte is no end.
    const std::string e_caron = big ? "\x01\x1A" : "\x1A\x01";
    const auto units = [big](const std::string& text) { return utf16_of(text, big).substr(2); };
    const std::vector<Case> per_order = {
        {"export line", utf16_of("\"a,b\",c\r\n", big), mark + units("a\tb\tc\r\n")},
        {"1Ah unit", utf16_of("a,\x1A\x62", big), mark + units("a\t")},
        {"1Ah byte inside a character", mark + e_caron + units(","), mark + e_caron + units("\t")},
        {"mark only", mark, mark},
        {"odd length", mark + units("a,") + ",", mark + units("a\t") + ","},
        {"mark and a 1Ah byte", mark + "\x1A", mark + "\x1A"},
        {"1Ah unit first in the second block", mark + units(plain(b / 2 - 1)) + units("\x1A,"), ""},
        {"1Ah byte inside a character first in the second block",
         mark + units(plain(b / 2 - 1)) + e_caron + units(",\"x"), ""},
        {"1Ah unit at the end of the second block", mark + units(plain(b - 2)) + units("\x1A,"),
         ""},
        {"quotes across the edge", mark + units(plain(b / 2 - 2) + "\"\"\"" + plain(9)), ""},
    };
    for (const Case& c : per_order) cases.push_back({c.name + in_order, c.source, c.output});
  }
  const Case bytes[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF\x61,\"b\"", "\xEF\xBB\xBF\x61\tb"},
      {"mark not first", "a\xFF\xFE,\0"s, "a\xFF\xFE\t\0"s},
      {"half a mark", "\xFF", "\xFF"},
      {"no mark: two FE bytes", "\xFE\xFE,\0"s, "\xFE\xFE\t\0"s},
  };
  cases.insert(cases.end(), std::begin(bytes), std::end(bytes));
  expect_each_converted(cases);
}

TEST(ConvertStream, RandomUtf16SourcesMatchTheUnitRule) {
  std::mt19937_64 rng(8);
  for (int round = 0; round < 4; ++round) {
    const bool big = round % 2 == 1;
    const auto length = std::uniform_int_distribution<std::size_t>(0, 3 * block_size + 17)(rng);
    const std::string source =
        (big ? "\xFE\xFF" : "\xFF\xFE") + random_utf16_source(rng, length, big);
    SCOPED_TRACE("source of " + std::to_string(source.size()) + " bytes, round " +
                 std::to_string(round));
    const Converted run = convert(source);
    ASSERT_TRUE(run.output == converted_by_reference(source));
    expect_finished_run(run, source);
  }
}

TEST(ConvertStream, ProgressLineDuringARun) {
  Console con;
  show_progress(con, 45);
  EXPECT_EQ(picture_row(con, row), padded(" % Completed 45 "));
  EXPECT_EQ(con.row, row + 1);
  EXPECT_EQ(con.column, 1);
}

TEST(ConvertStream, AnEmptySourceShowsOnlyTheClosingText) {
  const Converted run = convert("");
  EXPECT_EQ(picture_row(run.con, row), closed_without_progress);
  EXPECT_TRUE(run.display.ticked.empty());
}

TEST(ConvertStream, AOneQuoteSourceShowsTheClosingTextOver100) {
  const Converted run = convert("\"");
  EXPECT_EQ(run.display.ticked, std::vector<std::string>{progress_row(100)});
  EXPECT_EQ(picture_row(run.con, row), closed_after_progress);
  EXPECT_EQ(run.output, "");
}

TEST(ConvertStream, AnOldLongerOutputEndsAsLongAsTheNewOne) {
  EXPECT_EQ(convert("a,\"b\"", std::string(3 * block_size, 'z')).output, "a\tb");
  EXPECT_EQ(convert("", std::string(100, 'z')).output, "");
}

// In a child of its own: the handlers and the signal they note stay for the
// rest of the process.
[[noreturn]] void convert_after_a_signal() {
  const std::string source = plain(3 * block_size);
  int code = 2;
  {
    TempFolder folder;
    folder.write("SRC.CSV", source);
    FileTable files(HostFolder(folder.path().string()));
    open_both(files);
    Console con;
    NoDisplay display;
    install_interruptions();
    std::raise(SIGTERM);
    try {
      convert_stream(con, files, display);
    } catch (const Ending& ending) {
      files.close_all_files();
      // Ended after the first block: not all of the source was converted.
      if (folder.read("OUT.TXT").size() < source.size()) code = exit_code_for(ending);
    }
  }
  _exit(code);
}

TEST(ConvertStreamDeathTest, ASignalEndsTheConversionAfterABlock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(convert_after_a_signal(), ::testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
}  // namespace tavrel
