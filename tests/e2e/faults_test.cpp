// What the program survives, through the real binary: full disks, refused
// folders, the source reached by another road, odd sources, locks, closed
// streams and signals. Nothing may be lost, nothing may hang.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/child_process.hpp"
#include "tests/poll_until.hpp"
#include "tests/process_state.hpp"
#include "tests/reference_conversion.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Several blocks of realistic CSV.
std::string big_csv(std::size_t bytes) {
  std::string text;
  for (int line = 0; text.size() < bytes; ++line) {
    text += '"';
    text += std::to_string(line);
    text += ", north\",12.5,\"say \"\"hi\"\"\",x\r\n";
  }
  text.resize(bytes);
  return text;
}

bool reported(const ChildResult& r, const std::string& message) {
  return is_report(r.out, message);
}

ChildResult run_keys(const TempFolder& folder, const std::string& keys,
                     std::function<void()> in_child = {}) {
  ChildOptions o;
  o.folder = folder.path();
  o.keys = keys;
  o.in_child = std::move(in_child);
  return run_tavrel(o);
}

TEST(Faults, DiskFullKeepsATruePrefixAndTheSource) {
  TempFolder folder;
  const std::string source = big_csv(6 << 20);
  folder.write("data.csv", source);
  const auto r = run_keys(folder, "\rdata.csv\rout.txt\r", [] {
    rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.exit_code, 61) << r.out;
  EXPECT_TRUE(reported(r, "Disk full")) << r.out;
  const std::string written = folder.read("OUT.TXT");
  EXPECT_LE(written.size(), std::size_t{1} << 20);
  EXPECT_EQ(written, converted_by_reference(source).substr(0, written.size()));
  EXPECT_EQ(folder.read("data.csv"), source);
}

TEST(Faults, ReadOnlyOutputIsRefusedEvenForRoot) {
  TempFolder folder;
  folder.write("data.csv", "a,b");
  folder.write("OUT.TXT", "keep me");
  fs::permissions(folder / "OUT.TXT", fs::perms::owner_read | fs::perms::group_read);
  const auto r = run_keys(folder, "\rdata.csv\rout.txt\r");
  EXPECT_EQ(r.exit_code, 75);
  EXPECT_TRUE(reported(r, "Path/File access error")) << r.out;
  EXPECT_EQ(folder.read("OUT.TXT"), "keep me");
}

// As root every folder is writable, so the refusal only shows for a plain user.
TEST(Faults, FolderTheUserMayNotWriteIsRefused) {
  TempFolder folder;
  const fs::path binary = folder / "tavrel-copy";
  fs::copy_file(tavrel_binary(), binary);
  fs::permissions(binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(folder / "locked");
  folder.write("locked/data.csv", "a,b");
  fs::permissions(folder / "locked/data.csv", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(folder / "locked",
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  ChildOptions o;
  o.folder = folder / "locked";
  o.keys = "\rdata.csv\rout.txt\r";
  // A copy the unprivileged user can run, wherever the build lies.
  o.binary = binary;
  o.in_child = [] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(120);
  };
  const auto r = run_tavrel(o);
  EXPECT_EQ(r.exit_code, 75) << r.out << r.err;
  EXPECT_TRUE(reported(r, "Path/File access error")) << r.out;
  EXPECT_FALSE(fs::exists(folder / "locked/OUT.TXT"));
}

// The output named so that it leads back to the open source.
class OtherRoad : public ::testing::TestWithParam<const char*> {};

TEST_P(OtherRoad, IsRefusedBeforeAnythingIsWritten) {
  TempFolder folder;
  const std::string source = "\"x,y\",1\r\n";
  folder.write("data.csv", source);
  fs::create_symlink("data.csv", folder / "LINK.CSV");
  fs::create_hard_link(folder / "data.csv", folder / "HARD.CSV");
  const auto r = run_keys(folder, std::string("\rdata.csv\r") + GetParam() + "\r");
  EXPECT_EQ(r.exit_code, 55) << r.out;
  EXPECT_TRUE(reported(r, "File already open")) << r.out;
  EXPECT_EQ(folder.read("data.csv"), source);
}

INSTANTIATE_TEST_SUITE_P(Spellings, OtherRoad,
                         ::testing::Values("DATA.CSV", "Data.Csv", "./data.csv", ".\\DATA.CSV",
                                           "link.csv", "hard.csv"));

TEST(Faults, OddSourcesAreReportedNeverAwaited) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "FIFO.CSV").c_str(), 0666), 0);
  fs::create_directory(folder / "FOLDER.CSV");
  // A link to a device leads out of drive C:, and is refused as such.
  fs::create_symlink("/dev/null", folder / "NULL.CSV");
  fs::create_symlink("nowhere.csv", folder / "BROKEN.CSV");
  struct Case {
    const char* name;
    int code;
  };
  for (const Case c : {Case{"fifo.csv", 68}, Case{"folder.csv", 68}, Case{"null.csv", 75},
                       Case{"broken.csv", 53}}) {
    ChildOptions o;
    o.folder = folder.path();
    o.keys = std::string("\r") + c.name + "\rout.txt\r";
    o.timeout = std::chrono::seconds(10);
    const auto r = run_tavrel(o);
    EXPECT_FALSE(r.timed_out) << c.name;
    EXPECT_EQ(r.exit_code, c.code) << c.name << r.out;
  }
}

TEST(Faults, OutputLockedByAnotherProgramIsRefused) {
  TempFolder folder;
  folder.write("data.csv", "a,b");
  folder.write("OUT.TXT", "theirs");
  const int fd = open((folder / "OUT.TXT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  const auto r = run_keys(folder, "\rdata.csv\rout.txt\r");
  close(fd);
  EXPECT_EQ(r.exit_code, 70) << r.out;
  EXPECT_TRUE(reported(r, "Permission denied")) << r.out;
  EXPECT_EQ(folder.read("OUT.TXT"), "theirs");
  // Once the other program lets go, the same run goes through.
  EXPECT_EQ(run_keys(folder, "\rdata.csv\rout.txt\r").exit_code, 0);
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb");
}

TEST(Faults, BrokenPipeOnStandardOutputKeepsTheExitCode) {
  TempFolder folder;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);  // nobody will ever read the report
  const std::string binary = tavrel_binary().string();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    int keys[2];
    if (pipe(keys) != 0) _exit(126);
    if (write(keys[1], "\rnone.csv\r", 10) != 10) _exit(126);
    close(keys[1]);
    dup2(keys[0], 0);
    dup2(out[1], 1);
    signal(SIGPIPE, SIG_DFL);
    execl(binary.c_str(), "tavrel", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 53);
}

// The program with a key pipe the test keeps open, so that it waits for keys
// instead of ending when they run out.
struct KeyPipeRun {
  pid_t pid = -1;
  int keys = -1;    // what the test types into
  int unread = -1;  // the pipe's other end, kept to see what the program has not read yet

  explicit KeyPipeRun(const TempFolder& folder) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string binary = tavrel_binary().string();
    pid = fork();
    if (pid == 0) {
      setsid();
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      dup2(fds[0], 0);
      execl(binary.c_str(), "tavrel", static_cast<char*>(nullptr));
      _exit(127);
    }
    unread = fds[0];
    keys = fds[1];
  }
  ~KeyPipeRun() {
    close(keys);
    close(unread);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  void type(std::string_view typed) const {
    if (write(keys, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
      throw std::runtime_error("write");
  }
  // The exit code, or -1 when it ended by a signal of its own.
  int exit_code() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// True once the child has read every key sent and sleeps in the kernel.
bool waits_for_keys(pid_t pid, int key_pipe_read_end) {
  return poll_until([&] {
    int unread = -1;
    ioctl(key_pipe_read_end, FIONREAD, &unread);
    return unread == 0 && state_of(pid) == 'S';
  });
}

// A signal while the program waits for a key, and while it converts.
TEST(Faults, SignalsEndTheRunWithTheirNumber) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TempFolder folder;
    KeyPipeRun run(folder);
    // The key pipe stays open: once it has taken the two keys, the program
    // sleeps in the Path field waiting for a third.
    run.type("C:");
    ASSERT_TRUE(waits_for_keys(run.pid, run.unread)) << "signal " << sig;
    kill(run.pid, sig);
    EXPECT_EQ(run.exit_code(), 128 + sig) << "signal " << sig;
  }
}

TEST(Faults, SignalDuringALargeConversionClosesTheFiles) {
  TempFolder folder;
  {
    // A sparse source: large, quick to make, and read at the page cache's speed.
    const int fd = open((folder / "BIG.CSV").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{8} << 30), 0);
    close(fd);
  }
  KeyPipeRun run(folder);
  run.type("\rbig.csv\rout.txt\r");
  // Wait until the conversion is under way.
  std::error_code ec;
  auto written = [&] {
    const auto size = fs::file_size(folder / "OUT.TXT", ec);
    return ec ? 0 : size;
  };
  const bool under_way =
      poll_until([&] { return written() >= (1u << 20); }, std::chrono::seconds(20));
  ASSERT_TRUE(under_way) << "the conversion never got under way";
  kill(run.pid, SIGTERM);
  EXPECT_EQ(run.exit_code(), 128 + SIGTERM);
  const auto size = fs::file_size(folder / "OUT.TXT");
  EXPECT_GT(size, 0u);
  EXPECT_LT(size, std::uintmax_t{8} << 30);
}

// The records of a large source, then a sparse tail of zeros: large enough to
// be cut while it is read, quick to make. Once the output has bytes, more of
// the source has been read than the cut leaves of it: the run is no success,
// and the output shows that the cut came during the conversion: what was read
// by then, and no more.
TEST(Faults, SourceThatShrinksWhileReadGivesWhatWasRead) {
  TempFolder folder;
  const std::string head = big_csv(3 << 20);
  const std::uintmax_t full_size = std::uintmax_t{2} << 30;
  folder.write("data.csv", head);
  fs::resize_file(folder / "data.csv", full_size);
  bool cut_while_converting = false;
  std::thread shrink([&] {
    std::error_code ec;
    const bool has_bytes = poll_until(
        [&] {
          const auto size = fs::file_size(folder / "OUT.TXT", ec);
          return !ec && size > 0;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(1));
    if (has_bytes) cut_while_converting = truncate((folder / "data.csv").c_str(), 4096) == 0;
  });
  const auto r = run_keys(folder, "\rdata.csv\rout.txt\r");
  shrink.join();
  ASSERT_TRUE(cut_while_converting) << "the output never had a block";
  EXPECT_EQ(r.exit_code, 57) << r.out;
  EXPECT_TRUE(reported(r, "Device I/O error")) << r.out;

  // The converted records, then as many zeros as were read of the tail.
  const std::string records = converted_by_reference(head);
  const std::string written = folder.read("OUT.TXT");
  ASSERT_LT(written.size(), records.size() + (full_size - head.size()))
      << "the whole source was read: the cut came after the conversion";
  const std::size_t from_head = std::min(written.size(), records.size());
  EXPECT_TRUE(written.compare(0, from_head, records, 0, from_head) == 0);
  EXPECT_EQ(written.find_first_not_of('\0', from_head), std::string::npos);
}

// /proc seen through drive C: in a mount namespace of the child's own: its
// mem cannot be read at the start, and its other files have a length of 0
// whatever they hold.
void proc_in_folder() {
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || mkdir("p", 0755) != 0 ||
      mount("/proc", "p", nullptr, MS_BIND, nullptr) != 0) {
    _exit(125);
  }
}

TEST(Faults, SourceThatCannotBeReadLeavesTheOldOutputAsItWas) {
  struct Case {
    const char* source;
    int code;
    bool old_output_kept;
  };
  for (const Case c : {Case{"p\\self\\mem", 57, true}, Case{"p\\version", 0, false}}) {
    SCOPED_TRACE(c.source);
    TempFolder folder;
    folder.write("OLD.TXT", "the old output\r\n");
    const auto r = run_keys(folder, std::string("\r") + c.source + "\rold.txt\r", proc_in_folder);
    // A chroot or a container may refuse a mount namespace; the fault table
    // covers the same ending through the system-call seam.
    if (r.exit_code == 125) GTEST_SKIP() << "no mount namespace to be had here";
    EXPECT_EQ(r.exit_code, c.code) << r.out;
    if (c.old_output_kept) {
      EXPECT_TRUE(reported(r, "Device I/O error")) << r.out;
      EXPECT_EQ(folder.read("OLD.TXT"), "the old output\r\n");
    } else {
      EXPECT_TRUE(folder.read("OLD.TXT").starts_with("Linux version")) << folder.read("OLD.TXT");
    }
  }
}

}  // namespace
}  // namespace tavrel::testing
