// The terminal library is loaded only by a run that draws: a headless run maps
// none of it and works where it cannot be loaded at all, and piped keys beside
// a terminal then run headless, as beside one that cannot be drawn on. The
// library is hidden from a child by a file of no bytes mounted over it, in a
// mount namespace of the child's own (root only).
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tests/child_process.hpp"
#include "tests/controlling_pty.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel::testing {
namespace {

const std::string source_text = "\"a,b\",c\r\n";
const std::string converted_text = "a\tb\tc\r\n";

// Where the dynamic loader finds the library, as a real path.
std::string library_path() {
  void* handle = dlopen("libncursesw.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return {};
  link_map* map = nullptr;
  std::string path;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
    char real[PATH_MAX];
    if (realpath(map->l_name, real)) path = real;
  }
  dlclose(handle);
  return path;
}

// In the child: the library's file reads as no bytes from here on.
// A chroot or a container may refuse the namespace itself (124); the mount
// over the library failing where there is one is a failure of the test (123).
constexpr int no_mount_namespace = 124;
constexpr int library_not_hidden = 123;

void hide_library(const std::string& path) {
  if (unshare(CLONE_NEWNS) != 0) _exit(no_mount_namespace);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(no_mount_namespace);
  if (mount("/dev/null", path.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(library_not_hidden);
}

class WithoutTheLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "hiding a library takes root";
    library_ = library_path();
    if (library_.empty()) GTEST_SKIP() << "ncursesw is not installed";
    folder_.write("data.csv", source_text);
  }

  ChildOptions options() const {
    ChildOptions o;
    o.folder = folder_.path();
    o.keys = "\rdata.csv\rout.txt\r";
    return o;
  }

  std::string library_;
  TempFolder folder_;
};

TEST_F(WithoutTheLibrary, AHeadlessRunConverts) {
  ChildOptions o = options();
  o.in_child = [this] { hide_library(library_); };
  const auto r = run_tavrel(o);
  if (r.exit_code == no_mount_namespace) GTEST_SKIP() << "no mount namespace to be had here";
  ASSERT_NE(r.exit_code, library_not_hidden) << "the library could not be hidden";
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(folder_.read("OUT.TXT"), converted_text);
}

TEST_F(WithoutTheLibrary, PipedKeysBesideATerminalRunHeadless) {
  ControllingPty pty;
  ASSERT_TRUE(pty.ready());
  ChildOptions o = options();
  o.in_child = [&] {
    hide_library(library_);
    pty.take_in_child();
    setenv("TERM", "xterm-256color", 1);
  };
  const auto r = run_tavrel(o);
  if (r.exit_code == no_mount_namespace) GTEST_SKIP() << "no mount namespace to be had here";
  ASSERT_NE(r.exit_code, library_not_hidden) << "the library could not be hidden";
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "") << "a headless run spoke of the terminal library";
  EXPECT_EQ(folder_.read("OUT.TXT"), converted_text);
  EXPECT_EQ(pty.written(), "") << "the terminal was written to";
}

// The dynamic loader names every library it maps, the ones loaded later included.
// Keys from the terminal need the library to draw: the run says which
// package to install, and that piped keys run without it.
TEST_F(WithoutTheLibrary, ADrawingRunSaysWhatToInstallAndHowToRunWithout) {
  ControllingPty pty;
  ASSERT_TRUE(pty.ready());
  ChildOptions o = options();
  o.in_child = [&] {
    hide_library(library_);
    pty.take_in_child();
    const int tty = open("/dev/tty", O_RDWR);
    if (tty < 0 || dup2(tty, 0) < 0) _exit(125);
    setenv("TERM", "xterm-256color", 1);
  };
  const auto r = run_tavrel(o);
  if (r.exit_code == no_mount_namespace) GTEST_SKIP() << "no mount namespace to be had here";
  ASSERT_NE(r.exit_code, library_not_hidden) << "the library could not be hidden";
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(r.err.starts_with("tavrel: the terminal library cannot be loaded: ")) << r.err;
  EXPECT_TRUE(
      r.err.ends_with("\ntavrel: install the package libncursesw6 (ncursesw), or give "
                      "the keys on standard input, which runs without it: printf "
                      "'\\rdata.csv\\rout.txt\\r' | tavrel\n"))
      << r.err;
}

TEST(TerminalLibrary, IsNotLoadedByAHeadlessRun) {
  TempFolder folder;
  folder.write("data.csv", source_text);
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rdata.csv\rout.txt\r";
  o.environment = {"LD_DEBUG=files"};
  const auto r = run_tavrel(o);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(folder.read("OUT.TXT"), converted_text);
  EXPECT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(r.err.find("libncursesw"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("libtinfo"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tavrel::testing
