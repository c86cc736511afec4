// Full names as the wide-character calls take them, checked on every host.
#include "runtime/windows/folder_names.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavrel::windows
