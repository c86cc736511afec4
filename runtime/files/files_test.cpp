// The numbered files against real files in a fresh folder per test, on every
// host: replace on first write, block edges, the end at 1Ah, a source that
// grows, 64-bit lengths and the file numbers. An output's blocks reach the disk
// in line or from its writer thread, so a block handed over is awaited, never
// assumed to be there. What needs POSIX files or processes (links, case-distinct
// names, another user, limits) is in posix/files_test.cpp.
#include "runtime/files/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/host_files.hpp"
#include "tests/files_fixture.hpp"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using enum FileMode;
using testing::eventually;
using testing::failure_number;
using testing::FilesTest;
using testing::pattern;

// ---- output: replace on first write ----------------------------------------

TEST_F(FilesTest, OutputReplacesALongerFileOnlyWhenItsFirstBlockGoesOut) {
  folder.write("OUT.TXT", "old content, much longer than the new one\r\n\x1A");
  files.open_file("out.txt", 2, sequential_output);
  EXPECT_EQ(folder.read("OUT.TXT"), "old content, much longer than the new one\r\n\x1A");
  files.write_file_text(2, "new");
  files.write_file_text(2, "\tbytes");
  EXPECT_EQ(folder.read("OUT.TXT").substr(0, 3), "old");
  files.close_all_files();
  EXPECT_EQ(folder.read("OUT.TXT"), "new\tbytes");  // nothing appended
  EXPECT_FALSE(files.is_open(2));
}

TEST_F(FilesTest, OutputReceivingNoByteEmptiesTheOldFile) {
  folder.write("OUT.TXT", "old");
  files.open_file("OUT.TXT", 2, sequential_output);
  files.close_all_files();
  ASSERT_TRUE(fs::exists(folder / "OUT.TXT"));
  EXPECT_EQ(fs::file_size(folder / "OUT.TXT"), 0u);
}

TEST_F(FilesTest, LengthOfAnOutputWritesItsBufferOutOnce) {
  folder.write("OUT.TXT", "old content");
  files.open_file("OUT.TXT", 2, sequential_output);
  files.write_file_text(2, "abc");
  EXPECT_EQ(files.file_length(2), 3);
  EXPECT_EQ(folder.read("OUT.TXT"), "abc");
  files.write_file_text(2, "de");
  files.close_all_files();
  EXPECT_EQ(folder.read("OUT.TXT"), "abcde");
}

// ---- block edges, the same through every way of writing --------------------

using Writer = std::function<void(FileTable&, int, std::string_view)>;
struct WriterCase {
  const char* name;
  Writer write;
};

class BlockEdges : public FilesTest, public ::testing::WithParamInterface<WriterCase> {
 protected:
  void write(std::string_view bytes) { GetParam().write(files, 2, bytes); }
};

TEST_P(BlockEdges, AFullBufferWaitsForTheNextByteOrTheClose) {
  const std::string bytes = pattern(2 * block_size + 1);
  folder.write("OUT.TXT", "old");
  files.open_file("OUT.TXT", 2, sequential_output);

  write(std::string_view(bytes).substr(0, block_size));
  EXPECT_EQ(folder.read("OUT.TXT"), "old");  // exactly one block: still in memory
  write(std::string_view(bytes).substr(block_size, 1));
  EXPECT_TRUE(eventually([&] { return folder.read("OUT.TXT") == bytes.substr(0, block_size); }));
  write(std::string_view(bytes).substr(block_size + 1, block_size - 1));
  EXPECT_EQ(fs::file_size(folder / "OUT.TXT"), block_size);  // the second block is full, not out
  write(std::string_view(bytes).substr(2 * block_size));
  EXPECT_TRUE(eventually([&] { return fs::file_size(folder / "OUT.TXT") == 2 * block_size; }));

  files.close_all_files();
  EXPECT_EQ(folder.read("OUT.TXT"), bytes);
}

TEST_P(BlockEdges, ExactlyOneBlockIsWrittenAtTheClose) {
  const std::string bytes = pattern(block_size);
  folder.write("OUT.TXT", "old");
  files.open_file("OUT.TXT", 2, sequential_output);
  write(bytes);
  EXPECT_EQ(folder.read("OUT.TXT"), "old");
  files.close_all_files();
  EXPECT_EQ(folder.read("OUT.TXT"), bytes);
}

// The output's buffer starts at the size of the short source open beside it;
// when more comes than the source held, its blocks still go out at the edges.
TEST_P(BlockEdges, AnOutputSizedToAShortSourceKeepsTheEdgesWhenMoreComes) {
  const std::string bytes = pattern(2 * block_size + 1);
  folder.write("IN.CSV", "a,b");
  folder.write("OUT.TXT", "old");
  files.open_file("IN.CSV", 1, sequential_input);
  files.open_file("OUT.TXT", 2, sequential_output);

  write(std::string_view(bytes).substr(0, 3));
  write(std::string_view(bytes).substr(3, block_size - 3));
  EXPECT_EQ(folder.read("OUT.TXT"), "old");
  write(std::string_view(bytes).substr(block_size, 1));
  EXPECT_TRUE(eventually([&] { return folder.read("OUT.TXT") == bytes.substr(0, block_size); }));
  write(std::string_view(bytes).substr(block_size + 1));
  files.close_all_files();
  EXPECT_EQ(folder.read("OUT.TXT"), bytes);
}

void write_whole(FileTable& files, int number, std::string_view bytes) {
  files.write_file_text(number, bytes);
}

void write_byte_by_byte(FileTable& files, int number, std::string_view bytes) {
  for (char c : bytes) files.write_file_text(number, std::string_view(&c, 1));
}

// Odd-sized pieces through the block interface, as the conversion hands them over.
void write_through_room(FileTable& files, int number, std::string_view bytes) {
  while (!bytes.empty()) {
    auto room = files.output_room(number);
    const std::size_t put = std::min({room.size(), bytes.size(), std::size_t{4093}});
    std::copy_n(bytes.begin(), put, room.begin());
    files.commit(number, put);
    bytes.remove_prefix(put);
  }
}

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Writers, BlockEdges,
                         ::testing::Values(WriterCase{"write_file_text", write_whole},
                                           WriterCase{"byte_by_byte", write_byte_by_byte},
                                           WriterCase{"output_room", write_through_room}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- output: many blocks through the writer thread ----------------------------

TEST_F(FilesTest, ManyBlocksArriveInOrderOverALongerOldFile) {
  const std::string bytes = pattern(12 * block_size + 123);
  folder.write("OUT.TXT", std::string(16 * block_size, 'x'));
  files.open_file("OUT.TXT", 2, sequential_output);
  write_through_room(files, 2, std::string_view(bytes).substr(0, 6 * block_size + 7));
  // The length waits for every block handed over, and for the partial one too.
  EXPECT_EQ(files.file_length(2), static_cast<std::int64_t>(6 * block_size + 7));
  write_through_room(files, 2, std::string_view(bytes).substr(6 * block_size + 7));
  files.close_all_files();
  const std::string stored = folder.read("OUT.TXT");
  EXPECT_EQ(stored.size(), bytes.size());
  EXPECT_TRUE(stored == bytes)
      << "first difference at "
      << std::mismatch(stored.begin(), stored.end(), bytes.begin(), bytes.end()).first -
             stored.begin();
}

constexpr BlockWriting both_ways[] = {BlockWriting::in_line, BlockWriting::overlapped};

TEST_F(FilesTest, ATableDroppedUnclosedKeepsTheBlocksHandedOverAndNoMore) {
  const std::string bytes = pattern(2 * block_size + 10);
  for (BlockWriting writing : both_ways) {
    folder.write("OUT.TXT", "old");
    {
      FileTable dropped(testing::start_folder(folder), writing);
      dropped.open_file("OUT.TXT", 2, sequential_output);
      dropped.write_file_text(2, bytes);  // two blocks handed over, ten bytes still held
    }
    EXPECT_TRUE(folder.read("OUT.TXT") == bytes.substr(0, 2 * block_size));
    files.open_file("OUT.TXT", 2, sequential_output);  // the lock went with the descriptor
    files.close_all_files();
  }
}

// ---- input: the end at 1Ah, blocks, length -----------------------------------

TEST_F(FilesTest, EndMarkFirstEndsTheInputAtOnce) {
  folder.write("DATA.CSV",
               "\x1A"
               "after the mark");
  files.open_file("DATA.CSV", 1, sequential_input);
  EXPECT_TRUE(files.file_at_end(1));
  EXPECT_EQ(files.file_length(1), 15);
  EXPECT_TRUE(files.file_at_end(1));
}

TEST_F(FilesTest, EndMarkInTheMiddleEndsBeforeItWhileTheLengthCountsAll) {
  folder.write("DATA.CSV",
               "ab\x1A"
               "cd");
  files.open_file("DATA.CSV", 1, sequential_input);
  std::string delivered;
  while (!files.file_at_end(1)) delivered += files.read_bytes(1, 1);
  EXPECT_EQ(delivered, "ab");
  EXPECT_EQ(files.file_length(1), 5);
  EXPECT_TRUE(files.file_at_end(1));  // the flag stays set

  // The block interface hands over the bytes as stored; stopping is the caller's.
  files.open_file("DATA.CSV", 3, sequential_input);
  const auto block = files.input_block(3);
  EXPECT_EQ(std::string(block.begin(), block.end()),
            "ab\x1A"
            "cd");
}

TEST_F(FilesTest, PhysicalEndOfAnEmptyAndOfAShortFile) {
  folder.write("EMPTY.CSV", "");
  folder.write("SHORT.CSV", "xyz");
  files.open_file("EMPTY.CSV", 1, sequential_input);
  files.open_file("SHORT.CSV", 2, sequential_input);
  EXPECT_TRUE(files.file_at_end(1));
  EXPECT_TRUE(files.input_block(1).empty());
  EXPECT_EQ(files.read_bytes(2, 3), "xyz");
  EXPECT_TRUE(files.file_at_end(2));
  EXPECT_TRUE(files.input_block(2).empty());
}

// A short source gets a buffer its size; one that grows after it was opened is
// read to its new end, in full blocks once the short buffer has filled.
TEST_F(FilesTest, ASourceThatGrowsAfterItIsOpenedIsReadInFullBlocks) {
  const std::string bytes = pattern(2 * block_size + 5);
  folder.write("GROWS.CSV", bytes.substr(0, 10));
  files.open_file("GROWS.CSV", 1, sequential_input);
  folder.write("GROWS.CSV", bytes);

  std::vector<std::size_t> sizes;
  std::string read;
  for (auto block = files.input_block(1); !block.empty(); block = files.input_block(1)) {
    sizes.push_back(block.size());
    read.append(block.begin(), block.end());
    files.consume(1, block.size());
  }
  EXPECT_TRUE(read == bytes) << "read " << read.size() << " of " << bytes.size() << " bytes";
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_LT(sizes[0], block_size);
  EXPECT_EQ(sizes[1], block_size);
}

TEST_F(FilesTest, BlocksAcrossTheWholeFileWithTheLengthAskedMidway) {
  const std::string bytes = pattern(2 * block_size + block_size / 2);
  folder.write("BIG.CSV", bytes);
  files.open_file("BIG.CSV", 1, sequential_input);

  std::string read = files.read_bytes(1, block_size - 1);
  read += files.read_bytes(1, 2);  // across the edge of the first block
  while (true) {
    const auto block = files.input_block(1);
    if (block.empty()) break;
    EXPECT_LE(block.size(), block_size);
    EXPECT_EQ(files.file_length(1), static_cast<std::int64_t>(bytes.size()));
    const std::size_t take = std::min<std::size_t>(block.size(), 1000);
    read.append(block.begin(), block.begin() + take);
    files.consume(1, take);
  }
  EXPECT_TRUE(read == bytes) << "read " << read.size() << " of " << bytes.size() << " bytes";
  EXPECT_TRUE(files.file_at_end(1));
}

TEST_F(FilesTest, LengthIsSixtyFourBit) {
  const std::uintmax_t five_gib = std::uintmax_t{5} << 30;
  folder.write("HUGE.CSV", "");
  fs::resize_file(folder / "HUGE.CSV", five_gib);  // sparse: no room taken
  files.open_file("HUGE.CSV", 1, sequential_input);
  EXPECT_EQ(files.file_length(1), static_cast<std::int64_t>(five_gib));
}

TEST_F(FilesTest, NumbersRunFromOneTo255AndAreFreeAgainAfterClosing) {
  folder.write("DATA.CSV", "x");
  EXPECT_EQ(failure_number([&] { files.open_file("DATA.CSV", 0, sequential_input); }),
            illegal_function_call);
  EXPECT_EQ(failure_number([&] { files.open_file("DATA.CSV", 256, sequential_input); }),
            illegal_function_call);
  files.open_file("DATA.CSV", 255, sequential_input);
  EXPECT_TRUE(files.is_open(255));
  EXPECT_EQ(failure_number([&] { files.write_file_text(255, "x"); }), illegal_function_call);
  files.close_all_files();
  EXPECT_FALSE(files.is_open(255));
  files.open_file("DATA.CSV", 255, sequential_input);
  EXPECT_EQ(files.read_bytes(255, 1), "x");
}

}  // namespace
}  // namespace tavrel