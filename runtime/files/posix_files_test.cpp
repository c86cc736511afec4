// The numbered files where POSIX files and processes are needed: thread counts
// and signal masks of an output's writer thread, names that differ only in case,
// drive C: as the start folder, links and hard links, another user, locks,
// FIFOs and file-size limits. Failures that need a changed process run in a
// forked child.
#include "runtime/files/files.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/host_files.hpp"
#include "tests/files_fixture.hpp"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using enum FileMode;
using Folder = testing::TempFolder;

// A buffer filled once takes whole big pages on their boundary from a size on,
// every other one comes from the free store; either way every byte asked for
// is there to write and read back.
TEST(BlockBuffers, AWholeSourceOfHalfAMebibyteOrMoreTakesBigPages) {
  constexpr std::size_t big = std::size_t{2} << 20;
  const std::pair<std::size_t, bool> cases[] = {
      {4096, true},       {(512 << 10) - 1, true}, {512 << 10, true},
      {block_size, true}, {block_size, false},     {big + 1, true},
  };
  for (const auto& [size, filled_once] : cases) {
    BlockBuffer buffer = new_block_buffer(size, filled_once);
    ASSERT_TRUE(buffer) << size;
    const bool mapped = filled_once && size >= (512 << 10);
    EXPECT_EQ(buffer.get_deleter().mapped, mapped ? (size + big - 1) / big * big : 0) << size;
    if (mapped) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % big, 0u) << size;
    }
    std::fill_n(buffer.get(), size, std::uint8_t{0x5A});
    EXPECT_EQ(std::count(buffer.get(), buffer.get() + size, 0x5A), static_cast<long>(size));
  }
}
using testing::eventually;
using testing::failure_number;
using testing::FilesTest;
using testing::pattern;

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

// Where the address space has room for a whole source's buffer but not for the
// wider mapping that big pages take, the buffer comes from the free store.
TEST(BlockBuffers, AWholeSourceTakesSmallPagesWhereBigOnesFindNoRoom) {
  const int code = in_child([] {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const auto mapped_now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped_now + (2 << 20), mapped_now + (2 << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 251;
    BlockBuffer buffer = new_block_buffer(block_size, true);
    if (!buffer) return 1;
    if (buffer.get_deleter().mapped != 0) return 2;
    std::fill_n(buffer.get(), block_size, std::uint8_t{0x5A});
    return 0;
  });
  EXPECT_EQ(code, 0);
}

constexpr BlockWriting both_ways[] = {BlockWriting::in_line, BlockWriting::overlapped};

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

// The main thread alone must see the signals the program reacts to: the
// writer has them blocked, every one of them, and the main thread's own mask
// is as it was. The masks are read once the writer has written a block, so
// that one it changes for itself once running shows; a mask that cannot be
// read fails.
TEST_F(FilesTest, TheWriterThreadLeavesTheProgramsSignalsToTheMainThread) {
  const auto tasks = threads;
  const auto blocked = [](const fs::path& task) -> std::optional<unsigned long long> {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return std::nullopt;
  };
  const int code = in_child([&] {
    const auto bit = [](int signal) { return 1ull << (signal - 1); };
    unsigned long long program_signals = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGCONT, SIGWINCH}) {
      program_signals |= bit(signal);
    }
    program_signals |= bit(SIGRTMIN) | bit(SIGRTMAX);
    const auto before = tasks();
    FileTable files(HostFolder(folder.path().string()), BlockWriting::overlapped);
    files.open_file("OUT.TXT", 2, sequential_output);
    files.write_file_text(2, pattern(block_size + 1));
    if (!eventually([&] { return fs::file_size(folder / "OUT.TXT") >= block_size; })) return 244;
    const auto after = tasks();
    std::vector<fs::path> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    // ThreadSanitizer starts a thread of its own beside the writer, with every signal blocked.
    if (started.empty() || (threads_countable && started.size() != 1)) return 242;
    for (const auto& task : started) {
      const auto mask = blocked(task);
      if (!mask) return 245;
      if ((*mask & program_signals) != program_signals) return 241;
    }
    const fs::path main_thread = fs::path("/proc/self/task") / std::to_string(getpid());
    const auto main_mask = blocked(main_thread);
    if (!main_mask) return 245;
    return (*main_mask & program_signals) == 0 ? 0 : 243;
  });
  EXPECT_EQ(code, 0);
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
    EXPECT_EQ(failure_number([&] { files.open_file(c.name, 1, c.mode); }), c.number) << c.name;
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
    EXPECT_EQ(failure_number([&] { files.open_file(c.name, 1, c.mode); }), c.number) << c.name;
  }
}

TEST(Files, AStartFolderThatCannotBeReadIsAnUnavailableDevice) {
  FileTable files(HostFolder("/nonexistent/tavrel/start"));
  EXPECT_EQ(failure_number([&] { files.open_file("DATA.CSV", 1, sequential_input); }),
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
    EXPECT_EQ(failure_number([&] { files.open_file(other, 2, sequential_output); }),
              file_already_open)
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
  EXPECT_EQ(failure_number([&] { files.open_file("data.csv", 2, sequential_output); }),
            file_already_open);
  EXPECT_TRUE(folder.names().empty());  // refused before anything was created
}

TEST_F(FilesTest, AnOpenOutputIsAlreadyOpenToo) {
  files.open_file("OUT.TXT", 2, sequential_output);
  fs::create_symlink("OUT.TXT", folder / "ALIAS.TXT");
  EXPECT_EQ(failure_number([&] { files.open_file("out.txt", 3, sequential_output); }),
            file_already_open);
  EXPECT_EQ(failure_number([&] { files.open_file("alias.txt", 3, sequential_output); }),
            file_already_open);
}

// ---- refusals by the host ----------------------------------------------------

TEST_F(FilesTest, ReadOnlyFileRefusedForOutputEvenForRoot) {
  folder.write("RO.TXT", "keep");
  fs::permissions(folder / "RO.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(failure_number([&] { files.open_file("ro.txt", 2, sequential_output); }),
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
  EXPECT_EQ(failure_number([&] { files.open_file("OTHER.CSV", 1, sequential_input); }),
            file_already_open);  // the number is taken

  FileTable another(HostFolder(folder.path().string()));  // as another program would
  EXPECT_EQ(failure_number([&] { another.open_file("DATA.CSV", 2, sequential_output); }),
            permission_denied);

  files.close_all_files();
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(failure_number([&] { files.open_file("DATA.CSV", 1, sequential_input); }),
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
        const ErrorNumber failed = failure_number([&] {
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
      const ErrorNumber failed = failure_number([&] { c.action(files); });
      if (files.is_open(2)) return 252;
      return static_cast<int>(failed);
    });
    EXPECT_EQ(code, disk_full) << c.step;
    EXPECT_TRUE(folder.read("OUT.TXT") == bytes.substr(0, block_size)) << c.step;
  }
}
}  // namespace
}  // namespace tavrel
