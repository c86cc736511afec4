// Full names as one table: what each typed name becomes, or the failure it raises.
#include "runtime/names/full_name.hpp"

#include <gtest/gtest.h>

#include "runtime/endings/ending.hpp"

namespace tavrel {
namespace {

// The full name, or "error N" for a raised failure, so one column holds both.
std::string outcome(std::string_view name, const CurrentFolders& current = {}) {
  try {
    return full_name(name, current);
  } catch (const Ending& e) {
    return "error " + std::to_string(e.number);
  }
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct NameCase {
  std::string name;
  std::string expected;
};

const std::string bad = "error 64";
const std::string device = "error 68";

TEST(FullName, Table) {
  const NameCase cases[] = {
      // The main flow's composed names: path + "\" + name.
      {"C:\\\\data.csv", "C:\\\\DATA.CSV"},
      {"c:\\work\\data.csv", "C:\\WORK\\DATA.CSV"},
      {"\\DATA.CSV", "C:\\DATA.CSV"},
      {"C:\\WORK\\\\out.txt", "C:\\WORK\\\\OUT.TXT"},
      // Drive and current folder put in front where they were not typed.
      {"DATA.CSV", "C:\\DATA.CSV"},
      {"c:data.csv", "C:\\DATA.CSV"},
      {"d:x", "D:\\X"},
      {"C:", "C:\\"},
      {"", "C:\\"},
      // Separators stay as typed, empty components stay.
      {"C:/work/data.csv", "C:/WORK/DATA.CSV"},
      {"C:\\work/data.csv", "C:\\WORK/DATA.CSV"},
      {"C:\\\\\\X", "C:\\\\\\X"},
      {"C:\\WORK\\", "C:\\WORK\\"},
      // Only a to z change case.
      {"\x81"
       "ber~1.t!t",
       "C:\\\x81"
       "BER~1.T!T"},
      // "." goes, ".." takes the component before it with it.
      {"C:\\.\\DATA.CSV", "C:\\DATA.CSV"},
      {"C:\\WORK\\..\\DATA.CSV", "C:\\DATA.CSV"},
      {"C:/WORK/./SUB/../DATA.CSV", "C:/WORK/DATA.CSV"},
      {"C:\\\\..\\DATA.CSV", "C:\\DATA.CSV"},  // the empty component counts
      // When "." and ".." take every component, the root is left.
      {".", "C:\\"},
      {"C:\\.", "C:\\"},
      {"A\\..", "C:\\"},
      {"C:/WORK/..", "C:/"},
      {"C:\\..\\DATA.CSV", bad},
      {"..\\DATA.CSV", bad},
      {"C:\\A\\B\\..\\..\\..\\X", bad},
      // Eight plus three: a ninth base character opens the extension.
      {"LONGFILENAME", "C:\\LONGFILE.NAM"},
      {"ABCDEFGHI", "C:\\ABCDEFGH.I"},
      {"ABCDEFGH.CSV", "C:\\ABCDEFGH.CSV"},
      {"DATA.CSVX", "C:\\DATA.CSV"},
      {"DATA.", "C:\\DATA."},
      {"C:\\LONGFOLDERNAME\\X", "C:\\LONGFOLD.ERN\\X"},
      {"ABCDEFGHI.TX", bad},
      {"longfilename.txt", bad},
      {"A.B.C", bad},
      // A leading dot that is not "." or "..".
      {".CSV", bad},
      {"...", bad},
      {"C:\\WORK\\.HIDDEN", bad},
      // Forbidden bytes, also where the extension would have dropped them.
      {"*", bad},
      {"?", bad},
      {",", bad},
      {"+", bad},
      {"A*.CSV", bad},
      {"DATA.CSV*", bad},
      {"C:FOO:", bad},
      {"*:X", bad},
      // Device names: four characters and a colon in fifth place, any case.
      {"LPT1:", device},
      {"lpt1:x", device},
      {"Com2:", device},
      {"KYBD:", device},
      {"SCRN:", device},
      {"CONS:", device},
      {"COM1:", device},
      {"LPT2:", device},
      {"LPT3:", device},
      {"pipe:", device},
      {"LPT1", "C:\\LPT1"},
      {"COM1X", "C:\\COM1X"},
      {"LPT4:", bad},
      {"C:LPT1:", bad},
      // At most 129 characters in the finished full name.
      {"C:" + repeated("\\ABCDEFGH", 13) + "\\ABCDE.ABC",
       "C:" + repeated("\\ABCDEFGH", 13) + "\\ABCDE.ABC"},
      {"C:" + repeated("\\ABCDEFGH", 13) + "\\ABCDEF.ABC", bad},
      {"C:" + repeated("\\ABCDEFGH", 13) + "\\ABCDEFGHI", bad},  // the dot put in makes 130
      {"C:" + repeated("\\ABCDEFGH", 14) + "\\..\\X", "C:" + repeated("\\ABCDEFGH", 13) + "\\X"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.name), c.expected) << "name: " << c.name;
}

// A host with drives: started on Y: in \SUB, C: at \WORK\DEEP, D: at its root,
// E: in a folder no name of the program can spell.
TEST(FullName, CurrentDriveAndFoldersFromTheHost) {
  std::string asked;
  const CurrentFolders host{'Y', [&asked](char drive) -> std::string {
                              asked += drive;
                              switch (drive) {
                                case 'Y': return "\\SUB";
                                case 'C': return "\\WORK\\DEEP";
                                case 'E': return "\\LONG NAME.TEXT";
                                case 'F': return repeated("\\ABCDEFGH", 14);
                                default: return "";
                              }
                            }};
  const std::string not_found = "error 76";
  const NameCase cases[] = {
      // The main flow's composed names: Path ".", an empty Path, a relative folder.
      {".\\data.csv", "Y:\\SUB\\DATA.CSV"},
      {"\\data.csv", "Y:\\DATA.CSV"},
      {"in\\data.csv", "Y:\\SUB\\IN\\DATA.CSV"},
      {"..\\data.csv", "Y:\\DATA.CSV"},
      {"DATA.CSV", "Y:\\SUB\\DATA.CSV"},
      {"", "Y:\\SUB\\"},
      {".", "Y:\\SUB"},
      {"..\\..\\X", bad},
      // Another drive's current folder, and its root when one is typed.
      {"c:x", "C:\\WORK\\DEEP\\X"},
      {"C:..\\X", "C:\\WORK\\X"},
      {"C:.", "C:\\WORK\\DEEP"},
      {"C:\\X", "C:\\X"},
      {"d:x", "D:\\X"},
      {"Y:x", "Y:\\SUB\\X"},
      // A current folder the program cannot spell, and one too long to add to.
      {"E:X", not_found},
      {"E:\\X", "E:\\X"},
      {"F:X", bad},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.name, host), c.expected) << "name: " << c.name;
  // Only a name without a folder from the root asks for a current folder.
  asked.clear();
  outcome("C:\\X", host);
  outcome("\\X", host);
  EXPECT_EQ(asked, "");
}

// A host folder is taken as it is only when it is already a full name's folder.
TEST(FullName, CurrentFolderComponentsMustBeInTheProgramsForm) {
  const struct {
    std::string folder;
    std::string expected;
  } cases[] = {
      {"\\PROGRA~1\\APP", "C:\\PROGRA~1\\APP\\X"},
      {"\\work\\sub", "C:\\WORK\\SUB\\X"},  // the host's case does not matter
      {"\\\x82T\xe9", "C:\\\x82T\xe9\\X"},  // code page 437 bytes stay
      {"\\DATA.OLD", "C:\\DATA.OLD\\X"},
      {"\\Program Files", "error 76"},
      {"\\LONGFOLDERNAME", "error 76"},
      {"\\A.B.C", "error 76"},
      {"\\A+B", "error 76"},
      {"\\.GIT", "error 76"},
      {"\\A\\\\B", "error 76"},
      {"\\DATA ", "error 76"},             // a closing space is no part of an 8.3 name
      {"\\WORK/SUB", "C:\\WORK\\SUB\\X"},  // split at either separator, as a typed one is
  };
  for (const auto& c : cases) {
    const CurrentFolders host{'C', [&c](char) { return c.folder; }};
    EXPECT_EQ(outcome("X", host), c.expected) << "folder: " << c.folder;
  }
}

// The one test of an eight-plus-three component, which full names and the
// listing's own names share.
TEST(FullName, EightPlusThreeComponents) {
  const struct {
    const char* component;
    bool shaped;
  } cases[] = {
      {"DATA.CSV", true},  {"ABCDEFGH.XYZ", true}, {"A", true},       {"A.", true},
      {"A B.C D", true},   {"ABCDEFGHI", false},   {"A.WXYZ", false}, {"A.B.C", false},
      {"", false},         {".GIT", false},        {"..", false},     {"DATA ", false},
      {"DATA.CS ", false}, {"A+B", false},         {"A\\B", false},   {"A/B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_eight_plus_three(c.component), c.shaped) << c.component;
}

// Why a name is refused, and where in it: the verdict the open raises its
// number from, and the hints say the rule from.
TEST(FullName, VerdictNamesTheRuleAndThePieceAtFault) {
  const std::string long_name = "C:\\" + repeated("ABCDEFGH\\", 14) + "X";
  const struct {
    std::string name;
    NameRule rule;
    std::string piece;
  } cases[] = {
      {"LPT1:x", NameRule::device_name, "LPT1:x"},
      {"C:\\a+b.csv", NameRule::refused_byte, "+"},
      {"*:\\x", NameRule::refused_byte, "*"},
      {"C:\\..\\x", NameRule::above_root, ".."},
      {"C:\\A\\..\\..", NameRule::above_root, ".."},
      {"C:\\.git\\x", NameRule::leading_dot, ".git"},
      {"C:\\a.b.csv", NameRule::second_dot, "a.b.csv"},
      {"C:\\converted.tx", NameRule::dot_after_ninth, "converted.tx"},
      {"C:\\dir\\ABCDEFGHI.TX\\x", NameRule::dot_after_ninth, "ABCDEFGHI.TX"},
      {"x/longfilename.txt", NameRule::dot_after_ninth, "longfilename.txt"},
      {long_name, NameRule::too_long, long_name},
  };
  for (const auto& c : cases) {
    const NameVerdict verdict = name_verdict(c.name);
    ASSERT_TRUE(verdict.refused) << c.name;
    EXPECT_EQ(verdict.refused->rule, c.rule) << c.name;
    EXPECT_EQ(c.name.substr(verdict.refused->at, verdict.refused->length), c.piece) << c.name;
    EXPECT_EQ(outcome(c.name), "error " + std::to_string(error_number_of(c.rule))) << c.name;
  }
  const CurrentFolders host{'C', [](char) { return std::string("\\Program Files"); }};
  EXPECT_EQ(name_verdict("X", host).refused, (NameRefusal{NameRule::host_folder, 0, 0}));
  EXPECT_EQ(name_verdict("C:\\DATA.CSV").full, "C:\\DATA.CSV");
  EXPECT_FALSE(name_verdict("C:\\DATA.CSV").refused);
}

TEST(FullName, EveryForbiddenByteFailsAndNoOther) {
  const std::string forbidden = "\"+,:;<=>[]|*?";
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool refused = byte < 32 || forbidden.find(c) != std::string::npos;
    if (c == '\\' || c == '/' || c == '.') continue;  // separators and dots have rules of their own
    const std::string name = std::string("AB") + c + "C.TXT";  // third: never a drive colon
    EXPECT_EQ(outcome(name) == bad, refused) << "byte " << byte;
  }
  EXPECT_EQ(outcome(std::string("A\0B", 3)), bad);
}

}  // namespace
}  // namespace tavrel
