// Full names as the wide-character calls take them, and the host names their
// components lead to in folders listed through the seam, checked on every host.
#include "runtime/windows/folder_names.hpp"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace tavrel::windows {
namespace {

struct Case {
  const char* full_name;
  std::optional<std::u16string> wide;
};

const Case cases[] = {
    {"C:\\WORK\\DATA.CSV", u"C:\\WORK\\DATA.CSV"},
    {"D:\\DATA.CSV", u"D:\\DATA.CSV"},
    {"C:\\\\DATA.CSV", u"C:\\DATA.CSV"},  // empty components name nothing
    {"C:\\WORK\\\\\\DATA.CSV", u"C:\\WORK\\DATA.CSV"},
    {"C:/WORK/DATA.CSV", u"C:\\WORK\\DATA.CSV"},
    {"C:\\CAF\x82.TXT", u"C:\\CAF\u00E9.TXT"},        // bytes above 7Fh are code page 437
    {"C:\\\xE1\xDB\xFE", u"C:\\\u00DF\u2588\u25A0"},  // also where they are no letters
    {"C:\\", std::nullopt},                           // the root folder itself
    {"C:\\\\", std::nullopt},
};

TEST(HostNames, FullNamesBecomeWideHostNames) {
  for (const auto& c : cases) EXPECT_EQ(wide_name(c.full_name), c.wide) << c.full_name;
}

TEST(HostNames, HostFoldersBecomeCurrentFolders) {
  const struct {
    std::u16string host_path;
    std::optional<std::string> folder;
  } folders[] = {
      {u"Y:\\SUB\\DIR", "\\SUB\\DIR"},
      {u"Y:\\SUB\\", "\\SUB"},               // the closing separator goes
      {u"C:\\", ""},                         // the root: no components
      {u"C:\\CAF\u00C9", "\\CAF\x90"},       // characters as their code page 437 bytes
      {u"C:\\\u20AC", std::nullopt},         // a character code page 437 lacks
      {u"\\\\SERVER\\SHARE", std::nullopt},  // no drive
      {u"C:", std::nullopt},
  };
  for (const auto& f : folders) {
    EXPECT_EQ(program_folder(f.host_path), f.folder) << f.host_path.size();
  }
}

TEST(HostNames, Utf8BecomesTheUnitsOfEachCharacter) {
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"", u""},
      {"data.csv\r\n", u"data.csv\r\n"},
      {"caf\xc3\xa9.csv", u"caf\u00e9.csv"},
      {"\xe4\xb8\xad\xe6\x96\x87.csv", u"\u4e2d\u6587.csv"},
      {"\xf0\x9f\x98\x80", u"\xd83d\xde00"},
      {"bad\xe9!", u"bad\xfffd!"},
      {"cut\xe4\xb8", u"cut\xfffd\xfffd"},
  };
  for (const auto& [utf8, units] : cases) EXPECT_EQ(utf16_of(utf8), units) << utf8;
}

// Folders as a volume lists them: some long names with the short name the
// volume keeps, some without one (short names switched off where they were
// made), and two names that differ only in case, as a case-sensitive folder
// holds them.
const std::map<std::u16string, std::vector<FolderEntry>> folders{
    {u"Y:",
     {
         {"country-codes.csv", false, ""},
         {"q1 report.csv", false, "Q1REPO~1.CSV"},
         {"data.csv", false, ""},
         {"Data.csv", false, ""},
         {"my exports", true, "MYEXPO~1"},
         {"caf\xc3\xa9 au lait.txt", false, ""},
         {"README", false, ""},
     }},
    {u"Y:\\my exports",
     {
         {"q1 report 2024.csv", false, ""},
         {"q1 report 2025.csv", false, "Q1REPO~2.CSV"},
     }},
};

std::vector<FolderEntry> listed(const std::u16string& folder) {
  const auto found = folders.find(folder);
  return found == folders.end() ? std::vector<FolderEntry>{} : found->second;
}

TEST(HostNames, EachComponentLeadsToTheHostNameItsRulePicks) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      // No short name kept: the computed alias.
      {u"Y:\\COUNTR~1.CSV", u"Y:\\country-codes.csv"},
      // The volume's short name.
      {u"Y:\\Q1REPO~1.CSV", u"Y:\\q1 report.csv"},
      // A folder by the volume's short name, a file in it by its computed
      // alias, and beside it one by the volume's.
      {u"Y:\\MYEXPO~1\\Q1REPO~1.CSV", u"Y:\\my exports\\q1 report 2024.csv"},
      {u"Y:\\MYEXPO~1\\Q1REPO~2.CSV", u"Y:\\my exports\\q1 report 2025.csv"},
      // Case twins: the first in byte order, as the listing marks it.
      {u"Y:\\DATA.CSV", u"Y:\\Data.csv"},
      {u"Y:\\README", u"Y:\\README"},
      {u"Y:\\CAF\u00e9AU~1.TXT", u"Y:\\caf\u00e9 au lait.txt"},  // only a to z upper-cased
      // Nothing answers: the component stays as typed, for the host to refuse.
      {u"Y:\\NONE.CSV", u"Y:\\NONE.CSV"},
      {u"Y:\\NOWHERE\\DATA.CSV", u"Y:\\NOWHERE\\DATA.CSV"},
      {u"Y:", u"Y:"},
  };
  for (const auto& [typed, opened] : cases) {
    EXPECT_EQ(with_long_names(typed, listed), opened) << typed.size();
  }
}

// What --names shows as reached is what the name opens, in every folder.
TEST(HostNames, TheEntryTheListingMarksReachedIsTheOneTheNameOpens) {
  int reached = 0;
  for (const auto& [folder, entries] : folders) {
    for (const auto& entry : short_names(entries)) {
      if (entry.reach != Reach::own_name && entry.reach != Reach::alias) continue;
      // The 8.3 name's characters as a full name hands them to the host.
      const auto name = wide_name("Y:\\" + entry.short_name);
      ASSERT_TRUE(name) << entry.short_name;
      const std::u16string typed = folder + name->substr(2);
      EXPECT_EQ(with_long_names(typed, listed), folder + u"\\" + utf16_of(entry.host_name))
          << entry.short_name;
      ++reached;
    }
  }
  EXPECT_EQ(reached, 8) << "one of each twin is reached";
}

}  // namespace
}  // namespace tavrel::windows
