// Names and links where drive C: meets the host: names found and created in
// UTF-8, lookups that ignore the case of a to z only, and links that must stay
// beneath the start folder, resolved by the kernel and by hand alike.
#include "runtime/posix/folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "tests/ending_of.hpp"
#include "tests/faulty_system_calls.hpp"
#include "tests/refused_syscall.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel {

void PrintTo(LinkResolution links, std::ostream* os) {
  *os << (links == LinkResolution::kernel ? "kernel" : "by hand");
}

namespace {

namespace fs = std::filesystem;
using enum FileMode;
using testing::failure_number;

// ---- lookups, both ways of resolving links ------------------------------------------------

// Drive C: is the folder "C" of a fresh temporary folder; "OUT" beside it is
// outside, where no link may lead.
class DriveC : public ::testing::TestWithParam<LinkResolution> {
 protected:
  testing::TempFolder top;
  fs::path c = top / "C";
  fs::path out = top / "OUT";

  DriveC() {
    fs::create_directories(c);
    fs::create_directories(out);
  }

  HostFolder drive() const { return HostFolder(c.string(), host_system_calls(), GetParam()); }

  FileIdentity identity_of(const fs::path& path) const {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino};
  }

  std::string read_from(const HostFile& file) const {
    char bytes[64];
    const ssize_t got = read(file.fd.get(), bytes, sizeof bytes);
    return got < 0 ? "" : std::string(bytes, static_cast<std::size_t>(got));
  }
};

std::string resolution_name(const ::testing::TestParamInfo<LinkResolution>& info) {
  return info.param == LinkResolution::kernel ? "Kernel" : "ByHand";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, DriveC,
                         ::testing::Values(LinkResolution::kernel, LinkResolution::by_hand),
                         resolution_name);

// A name is found in UTF-8, ignoring the case of a to z only: é (82h) and
// É (90h) are different letters, and a host name in raw code page bytes is no
// spelling of either.
TEST_P(DriveC, NamesAreFoundInUtf8IgnoringTheCaseOfAToZOnly) {
  top.write("C/caf\xC3\xA9.csv", "lower");
  top.write("C/CAF\xC3\x89.CSV", "upper");
  top.write("C/caf\x82.csv", "raw");
  fs::create_directory(c /
                       "Donn\xC3\xA9"
                       "es");
  top.write(
      "C/Donn\xC3\xA9"
      "es/a.csv",
      "in folder");
  struct Case {
    const char* full_name;
    const char* content;  // nullptr: the failure below
    ErrorNumber number;
  };
  const Case cases[] = {
      {"C:\\CAF\x82.CSV", "lower", 0},
      {"C:\\CAF\x90.CSV", "upper", 0},
      {"C:\\DONN\x82"
       "ES\\A.CSV",
       "in folder", 0},
      {"C:\\DONN\x90"
       "ES\\A.CSV",
       nullptr, path_not_found},
      {"C:\\CAFE.CSV", nullptr, file_not_found},
  };
  const HostFolder folder = drive();
  for (const auto& c : cases) {
    if (!c.content) {
      EXPECT_EQ(failure_number([&] { folder.open(c.full_name, sequential_input); }), c.number)
          << c.full_name;
      continue;
    }
    const HostFile file = folder.open(c.full_name, sequential_input);
    EXPECT_EQ(read_from(file), c.content) << c.full_name;
  }
}

TEST_P(DriveC, NewNamesAreCreatedInUtf8) {
  const HostFolder folder = drive();
  EXPECT_TRUE(folder.open("C:\\R\x82SUM\x82.TXT", sequential_output).created);
  EXPECT_TRUE(folder.open("C:\\\x90T\x82.TXT", sequential_output).created);
  EXPECT_EQ(top.names("C"),
            (std::set<std::string>{"R\xC3\xA9SUM\xC3\xA9.TXT", "\xC3\x89T\xC3\xA9.TXT"}));
}

// Every kind of link, for input and output: the ones that stay beneath C: open
// what they point to, the ones that lead out are refused before anything
// outside is opened, and a link never makes a file appear.
TEST_P(DriveC, LinksWorkInsideAndAreRefusedLeadingOut) {
  top.write("C/DATA.CSV", "data");
  top.write("OUT/SECRET.CSV", "secret");
  fs::create_directories(c / "SUB");
  fs::create_directories(c / "OTHER");
  top.write("C/OTHER/X.CSV", "other");
  fs::create_symlink("DATA.CSV", c / "LINK.CSV");
  fs::create_symlink("LINK.CSV", c / "CHAIN.CSV");
  fs::create_symlink("../OTHER/X.CSV", c / "SUB/UP.CSV");
  fs::create_symlink("SUB", c / "D");
  fs::create_symlink("..", c / "SUB/ROOT");
  fs::create_symlink("SUB/", c / "SLASH");
  fs::create_symlink(c / "DATA.CSV", c / "ABSIN.CSV");
  fs::create_symlink(out / "SECRET.CSV", c / "ABS.CSV");
  fs::create_symlink("../OUT/SECRET.CSV", c / "CLIMB.CSV");
  fs::create_symlink("../../OUT/SECRET.CSV", c / "SUB/CLIMB.CSV");
  fs::create_symlink("../../C/DATA.CSV", c / "SUB/BACK.CSV");
  fs::create_symlink("../OUT", c / "O");
  fs::create_symlink("..", c / "UP");
  fs::create_symlink("LOOP.CSV", c / "LOOP.CSV");
  fs::create_symlink("MISSING.CSV", c / "GONE.CSV");
  fs::create_symlink("../OUT/NEW.TXT", c / "GONEOUT.TXT");
  struct Case {
    const char* full_name;
    FileMode mode;
    const char* target;  // what it opens, below the top folder; nullptr: refused
    ErrorNumber number;
  };
  const Case cases[] = {
      {"C:\\LINK.CSV", sequential_input, "C/DATA.CSV", 0},
      {"C:\\LINK.CSV", sequential_output, "C/DATA.CSV", 0},
      {"C:\\CHAIN.CSV", sequential_input, "C/DATA.CSV", 0},
      // A link in a folder is read from that folder, and may climb into another.
      {"C:\\SUB\\UP.CSV", sequential_input, "C/OTHER/X.CSV", 0},
      {"C:\\D\\UP.CSV", sequential_output, "C/OTHER/X.CSV", 0},
      {"C:\\SUB\\ROOT\\DATA.CSV", sequential_input, "C/DATA.CSV", 0},
      {"C:\\SLASH\\UP.CSV", sequential_input, "C/OTHER/X.CSV", 0},
      // Leading out: absolute, even to a file inside, or climbing above C:.
      {"C:\\ABSIN.CSV", sequential_input, nullptr, path_file_access_error},
      {"C:\\ABS.CSV", sequential_input, nullptr, path_file_access_error},
      {"C:\\ABS.CSV", sequential_output, nullptr, path_file_access_error},
      {"C:\\CLIMB.CSV", sequential_input, nullptr, path_file_access_error},
      {"C:\\CLIMB.CSV", sequential_output, nullptr, path_file_access_error},
      {"C:\\SUB\\CLIMB.CSV", sequential_output, nullptr, path_file_access_error},
      {"C:\\SUB\\BACK.CSV", sequential_input, nullptr, path_file_access_error},
      {"C:\\O\\SECRET.CSV", sequential_input, nullptr, path_file_access_error},
      {"C:\\O\\NEW.TXT", sequential_output, nullptr, path_file_access_error},
      {"C:\\UP\\OUT\\SECRET.CSV", sequential_input, nullptr, path_file_access_error},
      {"C:\\GONEOUT.TXT", sequential_output, nullptr, path_file_access_error},
      // Leading nowhere: a missing file, also for output.
      {"C:\\GONE.CSV", sequential_input, nullptr, file_not_found},
      {"C:\\GONE.CSV", sequential_output, nullptr, file_not_found},
      {"C:\\LOOP.CSV", sequential_input, nullptr, file_not_found},
  };
  const auto inside = top.names("C");
  const HostFolder folder = drive();
  for (const auto& c : cases) {
    if (!c.target) {
      EXPECT_EQ(failure_number([&] { folder.open(c.full_name, c.mode); }), c.number) << c.full_name;
      continue;
    }
    const HostFile file = folder.open(c.full_name, c.mode);
    EXPECT_EQ(file.identity, identity_of(top / c.target)) << c.full_name;
    EXPECT_FALSE(file.created) << c.full_name;
  }
  EXPECT_EQ(top.names("C"), inside);
  EXPECT_EQ(top.names("OUT"), std::set<std::string>{"SECRET.CSV"});
  EXPECT_EQ(top.read("OUT/SECRET.CSV"), "secret");
  EXPECT_EQ(top.read("C/DATA.CSV"), "data");
}

// A name spelled otherwise on the host is found by listing its folder: a
// listing that fails is reported with its number, not taken for a missing file.
TEST(Listing, AFailedListingIsReportedWithItsNumber) {
  testing::TempFolder top;
  top.write("data.csv", "x");
  int listings = 0;
  for (int at = 1;; ++at) {
    const testing::FaultySystemCalls calls(at, testing::Fault::eio);
    const HostFolder folder(top.path().string(), calls);
    const auto number = failure_number([&] { folder.open("C:\\DATA.CSV", sequential_input); });
    const auto kind = calls.struck();
    if (!kind) {
      EXPECT_EQ(number, 0);
      break;
    }
    if (*kind != testing::CallKind::list_folder) continue;
    ++listings;
    EXPECT_EQ(number, device_io_error);
  }
  EXPECT_EQ(listings, 1);
}

// A new output is opened with O_EXCL, so that a link put under its name after
// the lookup is refused rather than created through, either way links are resolved.
TEST_P(DriveC, AnExclusiveCreationFollowsNoLinkAtTheEnd) {
  const UniqueFd root(open(c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  fs::create_symlink("NEW.TXT", c / "PLANTED.TXT");
  const int fd = open_beneath(root.get(), "PLANTED.TXT", O_WRONLY | O_CREAT | O_EXCL, 0666,
                              usable_resolution(root.get(), GetParam()));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(top.names("C"), std::set<std::string>{"PLANTED.TXT"});
}

// Where the kernel turns openat2 down, links are resolved by hand: the same
// links open and the same ones are refused.
TEST(BeneathResolution, AKernelWithoutOpenat2ResolvesByHand) {
  testing::TempFolder top;
  fs::create_directories(top / "C/SUB");
  top.write("C/DATA.CSV", "data");
  fs::create_symlink("../DATA.CSV", top / "C/SUB/UP.CSV");
  fs::create_symlink("../../C/DATA.CSV", top / "C/SUB/BACK.CSV");
  for (const int error : {ENOSYS, E2BIG, EINVAL, EPERM}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!testing::refuse_syscall(SYS_openat2, error)) _exit(100);
      const HostFolder folder((top / "C").string());
      if (usable_resolution(open((top / "C").c_str(), O_RDONLY | O_DIRECTORY),
                            LinkResolution::kernel) != LinkResolution::by_hand) {
        _exit(101);
      }
      if (failure_number([&] { folder.open("C:\\SUB\\UP.CSV", sequential_input); }) != 0) {
        _exit(102);
      }
      _exit(failure_number([&] { folder.open("C:\\SUB\\BACK.CSV", sequential_input); }));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), path_file_access_error) << error;
  }
}

}  // namespace
}  // namespace tavrel
