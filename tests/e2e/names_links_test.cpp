// Names and links through the real binary: accented names typed as their code
// page 437 bytes reach UTF-8 host names, and no symbolic link leads out of drive
// C:, whether the kernel resolves it (openat2) or the program walks it by hand
// (as on a kernel without openat2, which a seccomp filter stands in for).
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "tests/child_process.hpp"
#include "tests/refused_syscall.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

bool reported(const ChildResult& r, const std::string& message) {
  return is_report(r.out, message);
}

// Keys are piped as bytes: an accented letter is typed as its code page byte.
ChildResult convert(const fs::path& folder, const std::string& source, const std::string& output,
                    std::function<void()> in_child = {}) {
  ChildOptions o;
  o.folder = folder;
  o.keys = "\r" + source + "\r" + output + "\r";
  o.environment = {"LC_ALL=C"};
  o.in_child = std::move(in_child);
  return run_tavrel(o);
}

// ---- names -----------------------------------------------------------------

TEST(Names, AccentedNamesAreFoundInUtf8AndCaseIsIgnoredForAToZOnly) {
  TempFolder folder;
  folder.write("caf\xC3\xA9.csv", "lower,\xC3\xA9");
  folder.write("CAF\xC3\x89.CSV", "upper,\xC3\x89");
  struct Case {
    const char* typed;
    int exit_code;
    const char* converted;
  };
  const Case cases[] = {
      {"caf\x82.csv", 0, "lower\t\xC3\xA9"},  // é finds café.csv, not CAFÉ.CSV
      {"CAF\x90.CSV", 0, "upper\t\xC3\x89"},  // É finds CAFÉ.CSV
      {"cafe.csv", 53, nullptr},
  };
  for (const auto& c : cases) {
    const auto r = convert(folder.path(), c.typed, "out.txt");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.typed << r.out;
    if (c.converted) {
      EXPECT_EQ(folder.read("OUT.TXT"), c.converted) << c.typed;
    }
    fs::remove(folder / "OUT.TXT");
  }
}

TEST(Names, ANewOutputIsCreatedUnderAUtf8Name) {
  TempFolder folder;
  folder.write("data.csv", "a,b");
  const auto r = convert(folder.path(), "data.csv", "r\x82sum\x82.txt");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(folder.names(), (std::set<std::string>{"data.csv", "R\xC3\xA9SUM\xC3\xA9.TXT"}));
  EXPECT_EQ(folder.read("R\xC3\xA9SUM\xC3\xA9.TXT"), "a\tb");
}

// ---- links -----------------------------------------------------------------

struct Road {
  const char* name;
  bool without_openat2;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

// Drive C: is the folder "c" of a fresh temporary folder; "outside" beside it
// holds what no link may reach.
class Links : public ::testing::TestWithParam<Road> {
 protected:
  TempFolder top;
  fs::path c = top / "c";
  fs::path outside = top / "outside";
  const std::string precious = "precious, \"untouched\"\r\n";

  Links() {
    fs::create_directories(c / "SUB");
    fs::create_directories(c / "OTHER");
    fs::create_directories(outside);
    top.write("c/data.csv", "a,\"b\"");
    top.write("c/OTHER/X.CSV", "x,y");
    top.write("c/SUB/RESULT.TXT", "old result");
    top.write("outside/SECRET.CSV", "s,e,c");
    top.write("outside/VICTIM.TXT", precious);
    fs::create_symlink("data.csv", c / "LINK.CSV");
    fs::create_symlink("../OTHER/X.CSV", c / "SUB/UP.CSV");
    fs::create_symlink("SUB", c / "D");
    fs::create_symlink(outside / "SECRET.CSV", c / "ABS.CSV");
    fs::create_symlink("../outside/SECRET.CSV", c / "CLIMB.CSV");
    fs::create_symlink("../outside", c / "O");
    fs::create_symlink("SUB/RESULT.TXT", c / "IN.TXT");
    fs::create_symlink(outside / "VICTIM.TXT", c / "VICT.TXT");
    fs::create_symlink("../../outside/VICTIM.TXT", c / "SUB/CV.TXT");
    fs::create_symlink("../outside/NEW.TXT", c / "GONE.TXT");
    fs::create_symlink("MISSING.TXT", c / "NONE.TXT");
  }

  ChildResult run(const std::string& source, const std::string& output) const {
    if (!GetParam().without_openat2) return convert(c, source, output);
    return convert(c, source, output, [] {
      if (!refuse_syscall(SYS_openat2, ENOSYS)) _exit(125);
    });
  }

  void expect_outside_untouched(const std::string& row) const {
    EXPECT_EQ(top.names("outside"), (std::set<std::string>{"SECRET.CSV", "VICTIM.TXT"})) << row;
    EXPECT_EQ(top.read("outside/VICTIM.TXT"), precious) << row;
  }
};

INSTANTIATE_TEST_SUITE_P(Roads, Links,
                         ::testing::Values(Road{"Openat2", false}, Road{"Walk", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
  const char* typed;
  int exit_code;
  const char* outcome;  // what the output then holds, or the report
};

constexpr const char* refused = "Path/File access error";

TEST_P(Links, AsTheSource) {
  const LinkCase cases[] = {
      {"link.csv", 0, "a\tb"},
      {"d\\up.csv", 0, "x\ty"},  // a folder link, then a link climbing to
                                 // a sibling folder
      {"abs.csv", 75, refused},
      {"climb.csv", 75, refused},
      {"o\\secret.csv", 75, refused},
  };
  for (const auto& row : cases) {
    const auto r = run(row.typed, "out.txt");
    EXPECT_EQ(r.exit_code, row.exit_code) << row.typed << r.out;
    if (row.exit_code == 0) {
      EXPECT_EQ(top.read("c/OUT.TXT"), row.outcome) << row.typed;
    } else {
      EXPECT_TRUE(reported(r, row.outcome)) << row.typed << r.out;
      // Refused at the source, so the output was never asked for.
      EXPECT_FALSE(fs::exists(c / "OUT.TXT")) << row.typed;
    }
    fs::remove(c / "OUT.TXT");
    expect_outside_untouched(row.typed);
  }
}

TEST_P(Links, AsTheOutput) {
  const LinkCase cases[] = {
      {"in.txt", 0, "a\tb"},
      {"vict.txt", 75, refused},
      {"sub\\cv.txt", 75, refused},
      {"o\\new.txt", 75, refused},
      {"gone.txt", 75, refused},
      // Leading nowhere inside: a link is never made to create its target.
      {"none.txt", 53, "File not found"},
  };
  const auto inside = top.names("c");
  const auto in_sub = top.names("c/SUB");
  for (const auto& row : cases) {
    const auto r = run("data.csv", row.typed);
    EXPECT_EQ(r.exit_code, row.exit_code) << row.typed << r.out;
    if (row.exit_code == 0) {
      EXPECT_EQ(top.read("c/SUB/RESULT.TXT"), row.outcome) << row.typed;
    } else {
      EXPECT_TRUE(reported(r, row.outcome)) << row.typed << r.out;
    }
    expect_outside_untouched(row.typed);
  }
  EXPECT_EQ(top.names("c"), inside);
  EXPECT_EQ(top.names("c/SUB"), in_sub);
  EXPECT_EQ(top.read("c/data.csv"), "a,\"b\"");
}

}  // namespace
}  // namespace tavrel::testing
