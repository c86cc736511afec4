// What `tavrel --names` lists, through the real binary: every name it offers can
// be typed and opens that file and no other, every line shows only inert text,
// and a link that leads out of drive C: is said to be one, without the program
// ever going where it points.
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text/cp437.hpp"
#include "runtime/text/inert_text.hpp"
#include "tests/child_process.hpp"
#include "tests/poll_until.hpp"
#include "tests/tmux_session.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

ChildResult names_of(const fs::path& folder) {
  ChildOptions o;
  o.folder = folder;
  o.arguments = {"--names"};
  return run_tavrel(o);
}

// One line of the listing, cut into its columns.
struct ListedLine {
  std::string short_name;  // as printed: UTF-8
  bool folder = false;
  std::string rest;  // the host name as printed, and why nothing reaches it
};

std::size_t utf8_prefix_bytes(const std::string& text, std::size_t characters) {
  std::size_t at = 0;
  for (; at < text.size() && characters > 0; --characters) {
    do ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
  }
  return at;
}

// Thirteen characters of 8.3 name, seven of folder mark, then the rest.
std::vector<ListedLine> lines_of(const std::string& listing) {
  std::vector<ListedLine> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const std::size_t name_end = utf8_prefix_bytes(line, 13);
    ListedLine l;
    l.short_name = line.substr(0, name_end);
    l.short_name.erase(l.short_name.find_last_not_of(' ') + 1);
    l.folder = line.compare(name_end, 5, "<DIR>") == 0;
    l.rest = line.substr(std::min(line.size(), name_end + 7));
    lines.push_back(l);
  }
  return lines;
}

// The line that lists host_name.
std::optional<ListedLine> line_for(const std::vector<ListedLine>& lines,
                                   const std::string& host_name) {
  const std::string shown = inert_text(host_name);
  for (const auto& l : lines) {
    if (l.rest == shown || l.rest.rfind(shown + "  (", 0) == 0) return l;
  }
  return std::nullopt;
}

bool reachable(const ListedLine& l) { return l.rest.find("(unreachable") == std::string::npos; }

// The printed 8.3 name as the bytes the fields hold: a UTF-8 character as its
// code page 437 byte, what it holds otherwise as it is.
std::string typed_bytes(const std::string& printed) {
  std::string bytes;
  for (std::size_t at = 0; at < printed.size();) {
    const std::size_t next = utf8_prefix_bytes(printed.substr(at), 1);
    const std::string one = printed.substr(at, next);
    at += next;
    if (one.size() == 1) {
      bytes += one;
      continue;
    }
    char32_t ch = static_cast<unsigned char>(one[0]) & (0x7F >> one.size());
    for (std::size_t i = 1; i < one.size(); ++i) ch = ch << 6 | (one[i] & 0x3F);
    const auto byte = unicode_to_cp437(ch);
    bytes += byte ? static_cast<char>(*byte) : '?';
  }
  return bytes;
}

// Every byte a host name can hold, on its own (a byte above 7Fh alone is no
// UTF-8) and, above 7Fh, as the code page 437 character it stands for.
std::vector<std::string> every_byte_name() {
  std::vector<std::string> names;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '/') continue;
    std::string raw = "a";
    raw += static_cast<char>(byte);
    raw += "b.txt";
    names.push_back(raw);
    if (byte >= 0x80) {
      std::string spelled = "a";
      append_utf8(spelled, cp437_to_unicode(static_cast<std::uint8_t>(byte)));
      spelled += "b.txt";
      names.push_back(spelled);
    }
  }
  return names;
}

// Every name --names offers is typed, in the UTF-8 it is printed in, as the
// Output File: the run replaces that file and leaves every other as it was.
TEST(Listing, EveryNameOfferedCanBeTypedAndOpensThatFileOnly) {
  TempFolder folder;
  folder.write("SRC.CSV", "x,\"y\"");
  // What a name cut short at a byte the field stops at would open instead.
  folder.write("A", "decoy");
  const auto names = every_byte_name();
  std::map<std::string, std::string> before{{"SRC.CSV", "x,\"y\""}, {"A", "decoy"}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    before[names[i]] = "old " + std::to_string(i);
    folder.write(names[i], before[names[i]]);
  }
  const auto lines = lines_of(names_of(folder.path()).out);
  int offered = 0;
  for (const auto& name : names) {
    const auto line = line_for(lines, name);
    ASSERT_TRUE(line) << inert_text(name);
    if (!reachable(*line)) continue;
    ++offered;
    const std::string bytes = typed_bytes(line->short_name);
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte != 0xFF) << line->short_name;
    }
    ChildOptions o;
    o.folder = folder.path();
    o.environment = {"LC_ALL=C.UTF-8"};
    const std::string output = bytes.size() < 12 ? line->short_name + "\r" : line->short_name;
    o.keys = "\rSRC.CSV\r" + output;
    const auto r = run_tavrel(o);
    EXPECT_EQ(r.exit_code, 0) << inert_text(name) << " as " << line->short_name << r.out;
    before[name] = "x\ty";
    for (const auto& [host, content] : before) {
      EXPECT_EQ(folder.read(host), content)
          << inert_text(host) << " after " << line->short_name << " for " << inert_text(name);
    }
    if (::testing::Test::HasFailure()) break;
  }
  // Every UTF-8 name but those another's case shadows (aAb.txt beside aab.txt).
  EXPECT_EQ(offered, 254 - 26);
}

// Sorted as ls sorts: by the collation of the user's locale, here one built
// for the test whose order is not that of the bytes (apple before Banana).
TEST(Listing, FollowsTheCollationOfTheLocale) {
  const fs::path source = "/usr/share/i18n/locales/en_US";
  if (!fs::exists(source)) GTEST_SKIP() << "needs localedef and the locales' sources";
  TempFolder locales;
  const std::string make = "localedef -i en_US -f UTF-8 " +
                           shell_quoted((locales / "en_US.UTF-8").string()) + " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  TempFolder folder;
  for (const char* name : {"cherry.csv", "Banana.csv", "apple.csv"}) folder.write(name, "");
  ChildOptions o;
  o.folder = folder.path();
  o.arguments = {"--names"};
  o.environment = {"LOCPATH=" + locales.path().string(), "LC_ALL=en_US.UTF-8"};
  const auto r = run_tavrel(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The entries' lines, before the rule said after them.
  const auto listed = [](const std::string& out) {
    std::vector<std::string> order;
    for (const auto& line : lines_of(out)) {
      if (line.rest.ends_with(".csv")) order.push_back(line.rest);
    }
    return order;
  };
  EXPECT_EQ(listed(r.out), (std::vector<std::string>{"apple.csv", "Banana.csv", "cherry.csv"}))
      << r.out;
  // In the C locale the same folder lists in byte order.
  o.environment = {"LC_ALL=C"};
  EXPECT_EQ(listed(run_tavrel(o).out),
            (std::vector<std::string>{"Banana.csv", "apple.csv", "cherry.csv"}));
}

// Control bytes, DEL, the C1 controls and the invisible and direction
// characters never reach the terminal raw, in either column.
TEST(Listing, EveryLineIsInert) {
  TempFolder folder;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"invoice\u202efdp.exe", "INVOIC~1.EXE        invoice\\u202efdp.exe"},
      {"a\x7f"
       "b",
       "A_B~1               a\\x7fb"},
      {"\x1b[2J.txt", "__2J~1.TXT          \\x1b[2J.txt"},
      {"zero\u200bwidth", "ZERO_W~1            zero\\u200bwidth"},
      {"\ufeffmark.csv", "_MARK~1.CSV         \\ufeffmark.csv"},
      {"c1\u0085.txt", "C1_~1.TXT           c1\\u0085.txt"},
  };
  for (const auto& [name, _] : cases) folder.write(name, "");
  const auto r = names_of(folder.path());
  EXPECT_EQ(r.exit_code, 0);
  for (const unsigned char c : r.out) {
    EXPECT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
    EXPECT_NE(c, 0x7F);
  }
  for (const std::string_view never : {"\u202e", "\u200b", "\ufeff", "\u0085"}) {
    EXPECT_EQ(r.out.find(never), std::string::npos) << inert_text(std::string(never));
  }
  for (const auto& [name, expected] : cases) {
    EXPECT_NE(r.out.find(expected + "\n"), std::string::npos) << expected << "\n" << r.out;
  }
}

// Only Windows takes CON, NUL or COM1 for a device: here each is a file like
// any other, listed as reached and opened by the name listed.
TEST(Listing, NamesWindowsTakesForDevicesAreFilesHere) {
  TempFolder folder;
  const std::vector<std::string> names{"CON.csv", "nul.txt", "COM1"};
  for (const auto& name : names) folder.write(name, "a,b");
  const auto lines = lines_of(names_of(folder.path()).out);
  for (const auto& name : names) {
    const auto line = line_for(lines, name);
    ASSERT_TRUE(line) << name;
    EXPECT_EQ(line->rest, name);
  }
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rNUL.TXT\rout.txt\r";
  const auto r = run_tavrel(o);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb");
}

// What a link is comes from a look beneath C: only: one that leads out is
// unreachable, never a folder, whatever it points to; one inside is what it
// leads to.
TEST(Listing, ALinkThatLeadsOutIsUnreachableAndNeverLookedThrough) {
  TempFolder outside;
  fs::create_directory(outside / "elsewhere");
  TempFolder folder;
  fs::create_directory(folder / "inner");
  fs::create_directory_symlink(outside / "elsewhere", folder / "absolute");
  fs::create_directory_symlink(fs::relative(outside / "elsewhere", folder.path()),
                               folder / "relative");
  fs::create_directory_symlink("inner", folder / "inside");
  const auto r = names_of(folder.path());
  EXPECT_EQ(r.exit_code, 0);
  const auto lines = lines_of(r.out);
  for (const char* name : {"absolute", "relative"}) {
    const auto line = line_for(lines, name);
    ASSERT_TRUE(line) << r.out;
    EXPECT_FALSE(line->folder) << name;
    EXPECT_EQ(line->rest, std::string(name) + "  (unreachable: a link that leads out of C:)");
  }
  const auto inside = line_for(lines, "inside");
  ASSERT_TRUE(inside);
  EXPECT_TRUE(inside->folder);
  EXPECT_TRUE(reachable(*inside));
}

// A FUSE folder that answers for its own root and never for anything in it,
// as a network mount whose server went away: whoever looks inside waits, and
// cannot even be killed until the daemon goes.
constexpr const char* stalled_daemon = R"(
import stat, sys, time
from fusepy import FUSE, Operations
class Stalled(Operations):
    def getattr(self, path, fh=None):
        if path == '/':
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        time.sleep(3600)
    def readdir(self, path, fh):
        time.sleep(3600)
FUSE(Stalled(), sys.argv[1], foreground=True)
)";

class StalledMount {
 public:
  explicit StalledMount(const fs::path& at, const fs::path& script) : at_(at) {
    fs::create_directory(at);
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/bin/python3", "python3", script.c_str(), at.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    poll_until([this] { return mounted(); }, std::chrono::seconds(2),
               std::chrono::milliseconds(10));
  }
  ~StalledMount() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    umount2(at_.c_str(), MNT_DETACH);
  }
  StalledMount(const StalledMount&) = delete;
  StalledMount& operator=(const StalledMount&) = delete;

  // From the mount table: a look at the folder itself could be the one that waits.
  bool mounted() const {
    std::string entry(1, ' ');
    entry += at_.string();
    entry += " fuse";
    std::ifstream mounts("/proc/mounts");
    for (std::string line; std::getline(mounts, line);) {
      if (line.find(entry) != std::string::npos) return true;
    }
    return false;
  }

 private:
  fs::path at_;
  pid_t pid_ = -1;
};

bool fuse_usable() {
  return access("/dev/fuse", R_OK | W_OK) == 0 && geteuid() == 0 &&
         std::system("/usr/bin/python3 -c 'import fusepy' 2>/dev/null") == 0;
}

// Links into a mount that never answers lead out of C:: neither the listing
// nor a lookup that lists the folder goes there, so nothing waits.
TEST(Listing, AStalledMountOutsideHoldsUpNothing) {
  if (!fuse_usable()) GTEST_SKIP() << "needs root, /dev/fuse and python3-fusepy";
  TempFolder outside;
  outside.write("stalled.py", stalled_daemon);
  const StalledMount mount(outside / "mnt", outside / "stalled.py");
  ASSERT_TRUE(mount.mounted());
  TempFolder folder;
  folder.write("country-codes.csv", "a,\"b\"");
  fs::create_symlink(outside / "mnt" / "inner", folder / "absolute");
  // Spelled by hand: working it out would look into the mount.
  fs::create_symlink(fs::path("..") / outside.path().filename() / "mnt" / "inner",
                     folder / "relative");
  // Taken away before the folder is, whose removal would look where they lead.
  const struct LinksGone {
    fs::path folder;
    ~LinksGone() {
      fs::remove(folder / "absolute");
      fs::remove(folder / "relative");
    }
  } links_gone{folder.path()};

  ChildOptions o;
  o.folder = folder.path();
  o.timeout = std::chrono::milliseconds(5000);
  o.arguments = {"--names"};
  const auto listed = run_tavrel(o);
  EXPECT_FALSE(listed.timed_out);
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.out.find("absolute  (unreachable: a link that leads out of C:)"),
            std::string::npos)
      << listed.out;
  // An alias is looked up in the folder's listing.
  o.arguments = {};
  o.keys = "\rCOUNTR~1.CSVOUT.TXT\r";  // a full field ends by itself
  const auto run = run_tavrel(o);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb");
}

}  // namespace
}  // namespace tavrel::testing
