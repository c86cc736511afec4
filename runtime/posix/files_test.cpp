// The numbered files against real files in a fresh folder per test: replace on
// first write, block edges, the end at 1Ah, lookups ignoring case, and every
// refusal with its number. Failures that need a changed process (limits, another
// user, a FIFO that could block) run in a forked child. An output's blocks reach
// the disk in line or from its writer thread, so a block handed over is
// awaited, never assumed to be there.
#include "runtime/files.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/temp_folder.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/fatal.hpp"
#include "runtime/host_files.hpp"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using enum FileMode;

using Folder = testing::TempFolder;

// The failure an action raised, 0 when it raised none.
template <class Action>
ErrorNumber failure_of(Action&& action) {
  try {
    action();
  } catch (const Ending& e) {
    return e.number;
  }
  return 0;
}

// Runs body in a forked child and gives its exit code: the failure number when
// an Ending escapes, 128 + signal when it dies. An alarm ends a child that hangs.
int in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    alarm(20);
    int code = 250;
    try {
      code = body();
    } catch (const Ending& e) {
      code = e.number;
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls until the condition holds or a generous deadline passes; true if it held.
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Every byte value but 1Ah, so a reader never stops early. Its period is not a
// divisor of the block size, so blocks out of order show.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>((i * 7 + i / 251) % 256);
    bytes[i] = static_cast<char>(b == 0x1A ? 0x1B : b);
  }
  return bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  Folder folder;
  FileTable files{HostFolder(folder.path().string())};
};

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
      FileTable dropped(HostFolder(folder.path().string()), writing);
      dropped.open_file("OUT.TXT", 2, sequential_output);
      dropped.write_file_text(2, bytes);  // two blocks handed over, ten bytes still held
    }
    EXPECT_TRUE(folder.read("OUT.TXT") == bytes.substr(0, 2 * block_size));
    files.open_file("OUT.TXT", 2, sequential_output);  // the lock went with the descriptor
    files.close_all_files();
  }
}

// ThreadSanitizer starts a thread of its own in a forked child, so thread
// counts are only taken without it.
#if defined(__SANITIZE_THREAD__)
constexpr bool threads_countable = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool threads_countable = false;
#else
constexpr bool threads_countable = true;
#endif
#else
constexpr bool threads_countable = true;
#endif

#define SKIP_UNLESS_THREADS_COUNTABLE() \
  if (!threads_countable) GTEST_SKIP() << "ThreadSanitizer adds threads of its own"

// The threads of this process, by their folders in /proc.
std::set<fs::path> threads() {
  std::set<fs::path> found;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) found.insert(task.path());
  return found;
}

// How many threads an output starts in a table writing as asked, in a child of
// its own; with `one_cpu` the child may only run on the first CPU it has.
int threads_started_by_an_output(const Folder& folder, bool one_cpu,
                                 BlockWriting writing = BlockWriting::by_usable_cpus) {
  return in_child([&] {
    if (one_cpu) {
      cpu_set_t set;
      if (sched_getaffinity(0, sizeof set, &set) != 0) return 251;
      int first = 0;
      while (!CPU_ISSET(first, &set)) ++first;
      CPU_ZERO(&set);
      CPU_SET(first, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) return 251;
    }
    const auto before = threads();
    FileTable files(HostFolder(folder.path().string()), writing);
    files.open_file("OUT.TXT", 2, sequential_output);
    const std::string bytes = pattern(3 * block_size + 5);
    files.write_file_text(2, bytes);
    const auto started = threads().size() - before.size();
    files.close_all_files();
    return folder.read("OUT.TXT") == bytes ? static_cast<int>(started) : 240;
  });
}

TEST_F(FilesTest, OnOneCpuTheConvertingThreadWritesItsOwnBlocks) {
  SKIP_UNLESS_THREADS_COUNTABLE();
  EXPECT_EQ(threads_started_by_an_output(folder, true), 0);
  // Chosen, not found out: the same table on the same CPU set can still overlap.
  EXPECT_EQ(threads_started_by_an_output(folder, true, BlockWriting::overlapped), 1);
  EXPECT_EQ(threads_started_by_an_output(folder, false, BlockWriting::in_line), 0);
}

TEST_F(FilesTest, OnMoreCpusAnOutputHasAWriterThread) {
  SKIP_UNLESS_THREADS_COUNTABLE();
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  if (CPU_COUNT(&set) < 2) GTEST_SKIP() << "this process may use one CPU only";
  EXPECT_EQ(threads_started_by_an_output(folder, false), 1);
}

// The main thread alone must see the signals that end a run: the writer has
// them blocked, and the main thread's own mask is as it was.
TEST_F(FilesTest, TheWriterThreadLeavesTheProgramsSignalsToTheMainThread) {
  const auto tasks = threads;
  const auto blocked = [](const fs::path& task) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return ~0ull;
  };
  const int code = in_child([&] {
    const auto bit = [](int signal) { return 1ull << (signal - 1); };
    const unsigned long long program_signals =
        bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP) | bit(SIGWINCH);
    const auto before = tasks();
    FileTable files(HostFolder(folder.path().string()), BlockWriting::overlapped);
    files.open_file("OUT.TXT", 2, sequential_output);
    const auto after = tasks();
    std::vector<fs::path> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    // ThreadSanitizer starts a thread of its own beside the writer, with every signal blocked.
    if (started.empty() || (threads_countable && started.size() != 1)) return 242;
    for (const auto& task : started) {
      if ((blocked(task) & program_signals) != program_signals) return 241;
    }
    const fs::path main_thread = fs::path("/proc/self/task") / std::to_string(getpid());
    return (blocked(main_thread) & program_signals) == 0 ? 0 : 243;
  });
  EXPECT_EQ(code, 0);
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

// ---- finding names among the host's files ----------------------------------

TEST_F(FilesTest, LookupIgnoresCaseInFoldersAndFile) {
  fs::create_directories(folder / "Work" / "sub");
  folder.write("Work/sub/data.Csv", "found");
  files.open_file("c:\\WORK\\Sub\\DATA.csv", 1, sequential_input);
  EXPECT_EQ(files.read_bytes(1, 5), "found");
}

TEST_F(FilesTest, ExactSpellingWinsElseTheFirstInByteOrder) {
  folder.write("data.csv", "lower");
  folder.write("Data.csv", "mixed");
  folder.write("DATA.CSV", "upper");
  files.open_file("data.csv", 1, sequential_input);
  EXPECT_EQ(files.read_bytes(1, 5), "upper");

  fs::remove(folder / "DATA.CSV");
  files.open_file("data.csv", 2, sequential_input);
  EXPECT_EQ(files.read_bytes(2, 5), "mixed");  // "D" sorts before "d"

  fs::create_directory(folder / "work");
  fs::create_directory(folder / "WORK");
  folder.write("work/X", "lower folder");
  folder.write("WORK/X", "upper folder");
  files.open_file("work\\x", 3, sequential_input);
  EXPECT_EQ(files.read_bytes(3, 12), "upper folder");
}

TEST_F(FilesTest, NewOutputTakesTheUpperCaseSpellingAnExistingOneKeepsItsOwn) {
  fs::create_directory(folder / "Work");
  folder.write("Work/old.txt", "old");
  files.open_file("c:\\work\\new.txt", 2, sequential_output);
  files.open_file("c:\\work\\OLD.TXT", 3, sequential_output);
  files.write_file_text(2, "n");
  files.write_file_text(3, "o");
  files.close_all_files();
  EXPECT_EQ(folder.names("Work"), (std::set<std::string>{"NEW.TXT", "old.txt"}));
  EXPECT_EQ(folder.read("Work/NEW.TXT"), "n");
  EXPECT_EQ(folder.read("Work/old.txt"), "o");
}

struct RefusalCase {
  const char* name;
  FileMode mode;
  ErrorNumber number;
};

TEST_F(FilesTest, MissingFilesAndPaths) {
  folder.write("DATA.CSV", "x");
  fs::create_directory(folder / "WORK");
  const RefusalCase cases[] = {
      {"MISSING.CSV", sequential_input, file_not_found},
      {"C:\\WORK\\MISSING.CSV", sequential_input, file_not_found},
      {"C:\\NOWHERE\\DATA.CSV", sequential_input, path_not_found},
      {"C:\\NOWHERE\\OUT.TXT", sequential_output, path_not_found},
      {"C:\\DATA.CSV\\OUT.TXT", sequential_output, path_not_found},  // a file on the way
      {"D:\\DATA.CSV", sequential_input, path_not_found},            // no other drive has a folder
      {"D:OUT.TXT", sequential_output, path_not_found},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { files.open_file(c.name, 1, c.mode); }), c.number) << c.name;
    EXPECT_FALSE(files.is_open(1));
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"DATA.CSV", "WORK"}));
}

TEST_F(FilesTest, FoldersAreRefusedAsFiles) {
  fs::create_directory(folder / "WORK");
  const RefusalCase cases[] = {
      {"WORK", sequential_input, device_unavailable},
      {"work", sequential_output, device_unavailable},
      {"C:\\\\", sequential_input, device_unavailable},  // the root itself
      {"C:\\WORK\\", sequential_output, device_unavailable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { files.open_file(c.name, 1, c.mode); }), c.number) << c.name;
  }
}

TEST(Files, AStartFolderThatCannotBeReadIsAnUnavailableDevice) {
  FileTable files(HostFolder("/nonexistent/tavrel/start"));
  EXPECT_EQ(failure_of([&] { files.open_file("DATA.CSV", 1, sequential_input); }),
            device_unavailable);
}

// ---- the output may never be an open file ----------------------------------

TEST_F(FilesTest, SameFileThroughAnyOtherNameIsAlreadyOpen) {
  const std::string source = "a,\"b\"\r\n";
  folder.write("data.csv", source);
  fs::create_directory(folder / "sub");
  fs::create_symlink("data.csv", folder / "link.csv");
  fs::create_symlink("../data.csv", folder / "sub" / "up.csv");
  fs::create_hard_link(folder / "data.csv", folder / "hard.csv");
  files.open_file("C:\\\\data.csv", 1, sequential_input);

  for (const char* other :
       {"C:\\\\DATA.CSV", "C:\\DATA.CSV", "c:/data.csv", "C:\\.\\Data.csv", "C:\\sub\\..\\data.csv",
        "data.csv", "link.csv", "sub/up.csv", "hard.csv"}) {
    EXPECT_EQ(failure_of([&] { files.open_file(other, 2, sequential_output); }), file_already_open)
        << other;
    EXPECT_FALSE(files.is_open(2));
    EXPECT_EQ(folder.read("data.csv"), source) << other;
  }
  files.close_all_files();
  EXPECT_EQ(folder.read("data.csv"), source);
}

TEST_F(FilesTest, SameFullNameIsAlreadyOpenEvenWhenTheFileIsGoneSince) {
  folder.write("DATA.CSV", "x");
  files.open_file("DATA.CSV", 1, sequential_input);
  fs::remove(folder / "DATA.CSV");
  EXPECT_EQ(failure_of([&] { files.open_file("data.csv", 2, sequential_output); }),
            file_already_open);
  EXPECT_TRUE(folder.names().empty());  // refused before anything was created
}

TEST_F(FilesTest, AnOpenOutputIsAlreadyOpenToo) {
  files.open_file("OUT.TXT", 2, sequential_output);
  fs::create_symlink("OUT.TXT", folder / "ALIAS.TXT");
  EXPECT_EQ(failure_of([&] { files.open_file("out.txt", 3, sequential_output); }),
            file_already_open);
  EXPECT_EQ(failure_of([&] { files.open_file("alias.txt", 3, sequential_output); }),
            file_already_open);
}

// ---- refusals by the host ----------------------------------------------------

TEST_F(FilesTest, ReadOnlyFileRefusedForOutputEvenForRoot) {
  folder.write("RO.TXT", "keep");
  fs::permissions(folder / "RO.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(failure_of([&] { files.open_file("ro.txt", 2, sequential_output); }),
            path_file_access_error);
  files.open_file("ro.txt", 1, sequential_input);  // reading it is fine
  files.close_all_files();
  EXPECT_EQ(folder.read("RO.TXT"), "keep");
}

TEST_F(FilesTest, AccessRefusedToAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  folder.write("SECRET.TXT", "no");
  fs::permissions(folder / "SECRET.TXT", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(folder / "CLOSED");
  fs::permissions(folder / "CLOSED", fs::perms::owner_all);
  const RefusalCase cases[] = {
      {"SECRET.TXT", sequential_input, path_file_access_error},
      {"SECRET.TXT", sequential_output, path_file_access_error},
      {"CLOSED\\NEW.TXT", sequential_output, path_file_access_error},
  };
  for (const auto& c : cases) {
    const int code = in_child([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return 251;
      FileTable files(HostFolder(folder.path().string()));
      files.open_file(c.name, 1, c.mode);
      return 0;
    });
    EXPECT_EQ(code, c.number) << c.name;
  }
  EXPECT_EQ(folder.read("SECRET.TXT"), "no");
}

TEST_F(FilesTest, LockHeldByAnotherOpenFileDescription) {
  folder.write("DATA.CSV", "locked");
  const int holder = ::open((folder / "DATA.CSV").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);
  files.open_file("DATA.CSV", 1, sequential_input);  // shared with a reader
  EXPECT_EQ(failure_of([&] { files.open_file("OTHER.CSV", 1, sequential_input); }),
            file_already_open);  // the number is taken

  FileTable another(HostFolder(folder.path().string()));  // as another program would
  EXPECT_EQ(failure_of([&] { another.open_file("DATA.CSV", 2, sequential_output); }),
            permission_denied);

  files.close_all_files();
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(failure_of([&] { files.open_file("DATA.CSV", 1, sequential_input); }),
            permission_denied);
  close(holder);
  EXPECT_EQ(folder.read("DATA.CSV"), "locked");
}

TEST_F(FilesTest, FifoIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo((folder / "FIFO.CSV").c_str(), 0666), 0);
  for (FileMode mode : {sequential_input, sequential_output}) {
    const int code = in_child([&] {
      FileTable files(HostFolder(folder.path().string()));
      files.open_file("fifo.csv", 1, mode);
      return 0;
    });
    EXPECT_EQ(code, device_unavailable);
  }
}

struct DiskFullCase {
  const char* when;
  std::size_t written;
  std::size_t limit;
};

TEST_F(FilesTest, DiskFullKeepsWhatWasWrittenAndClosesTheOutput) {
  const DiskFullCase cases[] = {
      {"at a block write", 3 * block_size, block_size + block_size / 2},
      {"at the close", block_size / 2, block_size / 4},
  };
  for (const auto& c : cases) {
    for (BlockWriting writing : both_ways) {
      const std::string bytes = pattern(c.written);
      const int code = in_child([&] {
        signal(SIGXFSZ, SIG_IGN);  // the write is refused with EFBIG instead
        const rlimit limit{c.limit, c.limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 251;
        FileTable files(HostFolder(folder.path().string()), writing);
        files.open_file("OUT.TXT", 2, sequential_output);
        const ErrorNumber failed = failure_of([&] {
          files.write_file_text(2, bytes);
          files.close_all_files();
        });
        if (files.is_open(2)) return 252;
        files.close_all_files();  // nothing left to fail on
        return static_cast<int>(failed);
      });
      EXPECT_EQ(code, disk_full) << c.when;
      const std::string stored = folder.read("OUT.TXT");
      EXPECT_EQ(stored.size(), c.limit) << c.when;
      EXPECT_TRUE(stored == bytes.substr(0, stored.size())) << c.when;
    }
  }
}

// A write fails in the writer thread while the program goes on filling the next
// block; the failure comes out at the program's next step on the output, which
// finds it closed, with nothing written after the failure even once the disk
// would take more. The limit falls on a block edge, so the failed write is the
// one call that raises SIGXFSZ, and its handler says when the writer has failed.
std::atomic<bool> file_size_exceeded = false;

TEST_F(FilesTest, AFailureInTheWriterIsRaisedAtTheNextStepAndNothingFollowsIt) {
  using Step = std::function<void(FileTable&)>;
  const struct {
    const char* step;
    Step action;
  } cases[] = {
      {"the next block", [](FileTable& t) { t.write_file_text(2, pattern(2 * block_size)); }},
      {"the length", [](FileTable& t) { t.file_length(2); }},
      {"the close", [](FileTable& t) { t.close_all_files(); }},
  };
  const std::string bytes = pattern(2 * block_size + 1);
  for (const auto& c : cases) {
    const int code = in_child([&] {
      struct sigaction note {};
      note.sa_handler = [](int) { file_size_exceeded = true; };
      sigaction(SIGXFSZ, &note, nullptr);
      rlimit limit{block_size, RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 251;
      FileTable files(HostFolder(folder.path().string()), BlockWriting::overlapped);
      files.open_file("OUT.TXT", 2, sequential_output);
      files.write_file_text(2, bytes);  // the second block goes to the writer, and fails
      if (!eventually([] { return file_size_exceeded.load(); })) return 243;
      if (!files.is_open(2)) return 244;  // not raised before the program's next step
      limit.rlim_cur = RLIM_INFINITY;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 251;
      const ErrorNumber failed = failure_of([&] { c.action(files); });
      if (files.is_open(2)) return 252;
      return static_cast<int>(failed);
    });
    EXPECT_EQ(code, disk_full) << c.step;
    EXPECT_TRUE(folder.read("OUT.TXT") == bytes.substr(0, block_size)) << c.step;
  }
}

TEST_F(FilesTest, NumbersRunFromOneTo255AndAreFreeAgainAfterClosing) {
  folder.write("DATA.CSV", "x");
  EXPECT_EQ(failure_of([&] { files.open_file("DATA.CSV", 0, sequential_input); }),
            illegal_function_call);
  EXPECT_EQ(failure_of([&] { files.open_file("DATA.CSV", 256, sequential_input); }),
            illegal_function_call);
  files.open_file("DATA.CSV", 255, sequential_input);
  EXPECT_TRUE(files.is_open(255));
  EXPECT_EQ(failure_of([&] { files.write_file_text(255, "x"); }), illegal_function_call);
  files.close_all_files();
  EXPECT_FALSE(files.is_open(255));
  files.open_file("DATA.CSV", 255, sequential_input);
  EXPECT_EQ(files.read_bytes(255, 1), "x");
}

}  // namespace
}  // namespace tavrel
