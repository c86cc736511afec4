// The hints after a run, as a table: what was typed, how the run ended, what
// drive C: holds, and the lines said.
#include "app/hints.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace tavrel {
namespace {

using Step = Progress::Step;

// The start folder holds a long name, a name with a refused byte, an 8.3 name
// and a folder, four names that begin alike, and a name whose alias the
// volume gives another file; C:\SAMPLES is there, C:\SAMPLES\OLD is not.
DriveLook drive_c() {
  // current keeps its default from DriveLook, an empty CurrentFolders; the table test replaces it
  // for a case that names a current folder.
  DriveLook look;
  // The entries are given out of the order in which hints offer them: for "prices" the hint names
  // south, east and north, in the order short_names returns, and names_offered stops when it meets
  // the fourth match.
  look.start_entries = [] {
    return std::optional<std::vector<FolderEntry>>{{
        {"country-codes.csv", false},
        {"country-names.csv", false},
        {"a+b.csv", false},
        {"data.csv", false},
        {"samples", true},
        {"prices-east.csv", false},
        {"prices-north.csv", false},
        {"prices-south.csv", false},
        {"prices-west.csv", false},
        {"report-2024.csv", false},
        {"old-report.csv", false, "REPORT~1.CSV"},
    }};
  };
  // missing_folder calls this for each folder on the way, shortest first, and stops at the first
  // file_not_found. The other numbers let it walk on, so a Path on D: ends in the general line "a
  // folder on the way to". full must not be empty, as its first character is read.
  look.probe = [](std::string_view full) -> ErrorNumber {
    // Only C: has folders; C:\SAMPLES\CSVTEST is there too.
    if (full.front() != 'C') return path_not_found;
    // A folder that exists answers device_unavailable, not 0: it is there, but it does not open as
    // a file.
    const std::map<std::string_view, ErrorNumber> there{
        {"C:\\SAMPLES", device_unavailable}, {"C:\\SAMPLES\\CSVTEST", device_unavailable}};
    const auto it = there.find(full);
    return it == there.end() ? ErrorNumber{file_not_found} : it->second;
  };
  // Asked by path_field_full for the last folder that is there, when the Path fills its field. The
  // control byte in the answer shows that a host path is escaped before it is printed: the hint
  // reads samples/csv\x1btest.
  look.host_path = [](std::string_view full) -> std::optional<std::string> {
    if (full == "C:\\SAMPLES\\CSVTEST") return "samples/csv\x1btest";
    return std::nullopt;
  };
  // Gives the full disk hint its count of bytes kept. For another name the hint would leave that
  // part out.
  look.length = [](std::string_view full) -> std::optional<std::int64_t> {
    if (full == "C:\\OUT.TXT") return 4096;
    return std::nullopt;
  };
  return look;
}

// One row of the table: an error number and the state of the run go into hint_for, and said is the
// complete text expected back, line ends included. An empty said means that no hint may be given.
struct HintCase {
  const char* name;
  ErrorNumber number;
  // Filled in the order step, path, source name, output name. A name the run had not reached yet
  // is left empty.
  Progress run;
  std::string said;
  std::string current_folder = {};  // drive C:'s, where a host keeps one
  bool windows = false;             // said with Windows' texts
};

// The length of an offered name decides the wording. CO54AE~1.CSV has 12 characters and fills the
// Source File field, so the hint says to type the output name right after it; A_B~1.CSV has 9, so
// "type that name" is enough. The row with 13 folders of 9 characters makes C: and the folders 119
// long, and \LONGNAME.CSV takes that to 132, past the limit of 129, so the file name is blamed and
// not the Path.
const HintCase hint_cases[] = {
    {"a long name cut by its field",
     file_not_found,
     {Step::source_open, "C:\\", "country-code", ""},
     "tavrel: C:\\COUNTRY-.COD is not in C:\\ (the field takes 12 characters: country-code)\n"
     "tavrel: country-codes.csv is CO54AE~1.CSV: type that name and the output name right after "
     "it, with no Enter: a name of 12 characters ends its field by itself (tavrel --names lists "
     "the names to type)\n"},
    {"the start of a host name",
     file_not_found,
     {Step::source_open, "C:\\", "country", ""},
     "tavrel: C:\\COUNTRY is not in C:\\\n"
     "tavrel: country-codes.csv is CO54AE~1.CSV, country-names.csv is CO9F1F~1.CSV: type that "
     "name and the output name right after it, with no Enter: a name of 12 characters ends its "
     "field by itself (tavrel --names lists the names to type)\n"},
    {"three names at most",
     file_not_found,
     {Step::source_open, "C:\\", "prices", ""},
     "tavrel: C:\\PRICES is not in C:\\\n"
     "tavrel: prices-south.csv is PR7405~1.CSV, prices-east.csv is PR900F~1.CSV, prices-north.csv "
     "is PRCE8B~1.CSV: type that name and the output name right after it, with no Enter: a name "
     "of 12 characters ends its field by itself (tavrel --names lists the names to type)\n"},
    {"never a name whose alias opens another file",
     file_not_found,
     {Step::source_open, "C:\\", "report", ""},
     "tavrel: C:\\REPORT is not in C:\\; tavrel --names lists the names to type\n"},
    {"no names of the start folder for a Path in another",
     file_not_found,
     {Step::source_open, "C:\\SAMPLES", "country", ""},
     "tavrel: C:\\SAMPLES\\COUNTRY is not in C:\\SAMPLES; tavrel --names lists the names to "
     "type\n"},
    {"no name begins so, in another folder",
     file_not_found,
     {Step::source_open, "C:\\SAMPLES", "none.csv", ""},
     "tavrel: C:\\SAMPLES\\NONE.CSV is not in C:\\SAMPLES; tavrel --names lists the names to "
     "type\n"},
    {"a refused character, and the alias",
     bad_file_name,
     {Step::source_open, "C:\\", "a+b.csv", ""},
     "tavrel: Source File a+b.csv: the character + is in no name (nor are \"+,:;<=>[]|*? and "
     "control characters)\n"
     "tavrel: a+b.csv is A_B~1.CSV: type that name\n"},
    {"a control byte is escaped",
     bad_file_name,
     {Step::output_open, "C:\\", "a.csv", "d\x1b[2J.txt"},
     "tavrel: Output File d\\x1b[2J.txt: the character \\x1b is in no name (nor are "
     "\"+,:;<=>[]|*? and control characters)\n"},
    {"a second dot",
     bad_file_name,
     {Step::source_open, "C:\\", "a.b.csv", ""},
     "tavrel: Source File a.b.csv: a.b.csv has a second dot: a name is 8 characters, a dot and "
     "3\n"},
    {"a leading dot in the path",
     bad_file_name,
     {Step::source_open, "C:\\.git", "x.csv", ""},
     "tavrel: Path C:\\.git: .git begins with a dot\n"},
    {"above the root",
     bad_file_name,
     {Step::source_open, "C:\\..", "x.csv", ""},
     "tavrel: Path C:\\..: .. goes above the root of the drive\n"},
    {"a dot after the ninth character",
     bad_file_name,
     {Step::output_open, "C:\\", "data.csv", "converted.tx"},
     "tavrel: Output File converted.tx: converted.tx has a second dot: a name is 8 characters, a "
     "dot and 3, and a ninth character before the dot opens the extension with a dot of its "
     "own\n"},
    {"a dot after the ninth character in the path",
     bad_file_name,
     {Step::source_open, "C:\\ABCDEFGHI.TX", "x.csv", ""},
     "tavrel: Path C:\\ABCDEFGHI.TX: ABCDEFGHI.TX has a second dot: a name is 8 characters, a dot "
     "and 3, and a ninth character before the dot opens the extension with a dot of its own\n"},
    {"a leading dot in the name",
     bad_file_name,
     {Step::source_open, "C:\\", ".profile", ""},
     "tavrel: Source File .profile: .profile begins with a dot\n"},
    {"above the root from the name",
     bad_file_name,
     {Step::output_open, "C:\\", "data.csv", "..\\.."},
     "tavrel: Output File ..\\..: .. goes above the root of the drive\n"},
    {"a refused drive letter",
     bad_file_name,
     {Step::source_open, "*:\\", "x.csv", ""},
     "tavrel: Path *:\\: the character * is in no name (nor are \"+,:;<=>[]|*? and control "
     "characters)\n"},
    {"a full name past 129 characters",
     bad_file_name,
     {Step::source_open, ".", "longname.csv", ""},
     "tavrel: Source File longname.csv: the full name is longer than 129 characters\n",
     "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH"
     "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH"},
    {"the missing folder",
     path_not_found,
     {Step::output_open, "C:\\SAMPLES\\OLD\\2024", "x.csv", "out.txt"},
     "tavrel: the folder C:\\SAMPLES\\OLD is not there (Path: C:\\SAMPLES\\OLD\\2024)\n"},
    {"a Path cut by its field",
     path_not_found,
     {Step::source_open, "C:\\SAMPLES\\CSVTEST\\FIX", "TURES", ""},
     "tavrel: the folder C:\\SAMPLES\\CSVTEST\\FIX is not there (Path: C:\\SAMPLES\\CSVTEST\\FIX)\n"
     "tavrel: the Path field holds 22 characters: start tavrel in the folder samples/csv\\x1btest, "
     "which is C:\\SAMPLES\\CSVTEST, and type the rest of the path after C:\\\n"},
    {"a Path cut by its field, on Windows",
     path_not_found,
     {Step::source_open, "C:\\SAMPLES\\CSVTEST\\FIX", "TURES", ""},
     "tavrel: the folder C:\\SAMPLES\\CSVTEST\\FIX is not there (Path: C:\\SAMPLES\\CSVTEST\\FIX)\n"
     "tavrel: the Path field holds 22 characters: start tavrel.exe in C:\\SAMPLES\\CSVTEST, and "
     "type the Path from there: a dot, then the rest of the path\n",
     {},
     true},
    {"a Path cut by its field, its first folder not there",
     path_not_found,
     {Step::output_open, "C:\\ABCDEFGH\\ABCDEFGH\\A", "x.csv", "out.txt"},
     "tavrel: the folder C:\\ABCDEFGH is not there (Path: C:\\ABCDEFGH\\ABCDEFGH\\A)\n"
     "tavrel: the Path field holds 22 characters, so the path typed may have been cut there\n"},
    {"another drive",
     path_not_found,
     {Step::source_open, "D:\\DATA", "x.csv", ""},
     "tavrel: a folder on the way to D:\\DATA\\X.CSV is not there\n"
     "tavrel: drive C: is the only drive, the folder tavrel was started in: start tavrel in the "
     "folder that holds the file and keep Path C:\\\n"},
    {"another drive, on Windows, is a drive",
     path_not_found,
     {Step::source_open, "D:\\DATA", "x.csv", ""},
     "tavrel: a folder on the way to D:\\DATA\\X.CSV is not there\n",
     {},
     true},
    {"a host path",
     path_not_found,
     {Step::output_open, "/home/ann/data", "x.csv", "out.txt"},
     "tavrel: the folder C:/HOME/ANN/DATA is not there (Path: /home/ann/data)\n"
     "tavrel: drive C: is the only drive, the folder tavrel was started in, so /home/ann/data was "
     "looked for in it: start tavrel in /home/ann/data and keep Path C:\\\n"},
    {"an output left empty after a full source name",
     device_unavailable,
     {Step::output_open, "C:\\", "customer.csv", ""},
     "tavrel: the Output File field was left empty\n"
     "tavrel: a name of 12 characters ends its field by itself, so the Enter after it ended "
     "this one: type the next name right after it\n"},
    {"a source left empty",
     device_unavailable,
     {Step::source_open, "C:\\", "", ""},
     "tavrel: the Source File field was left empty\n"},
    {"a folder named as a file",
     device_unavailable,
     {Step::source_open, "C:\\", "samples", ""},
     "tavrel: C:\\SAMPLES is no file: a folder, a device or a pipe is not opened\n"},
    {"the output is the source",
     file_already_open,
     {Step::output_open, "C:\\", "data.csv", "DATA.CSV"},
     "tavrel: the output C:\\DATA.CSV is the source by another road (a spelling, an alias or a "
     "link): type another output name\n"},
    {"a locked output",
     permission_denied,
     {Step::output_open, "C:\\", "data.csv", "out.txt"},
     "tavrel: C:\\OUT.TXT is locked by another program, or its disk is write-protected\n"},
    {"a read-only source",
     path_file_access_error,
     {Step::source_open, "C:\\", "data.csv", ""},
     "tavrel: C:\\DATA.CSV is read-only, not allowed to this user, or reached by a link that "
     "leads out of drive C:\n"},
    {"a full disk, and what was kept",
     disk_full,
     {Step::conversion, "C:\\", "data.csv", "out.txt"},
     "tavrel: the disk that holds C:\\OUT.TXT is full; 4096 bytes of the output were kept\n"},
    {"a full folder",
     too_many_files,
     {Step::output_open, "C:\\", "data.csv", "new.txt"},
     "tavrel: the folder C:\\ (or its disk) has no room for C:\\NEW.TXT, or too many files are "
     "open\n"},
    {"nothing to mend: an I/O error", device_io_error, {Step::conversion, "C:\\", "a", "b"}, ""},
    {"no hint at another step", file_not_found, {Step::conversion, "C:\\", "a", "b"}, ""},
};

// An empty fixture that carries the table's rows. The plain tests further down share its name but
// do not use it: GoogleTest registers the rows under Cases/Hints.
class Hints : public ::testing::TestWithParam<HintCase> {};

TEST_P(Hints, SayWhatWasLookedForAndWhatToType) {
  const HintCase& c = GetParam();
  // hint_for looks at the reason and the number, so the last two members stay empty.
  const Ending ending{Ending::Reason::failure, c.number, {}, 0};
  // Built afresh for each row, so a current folder set for one row does not reach the next.
  DriveLook drive = drive_c();
  if (!c.current_folder.empty()) {
    // Both lambdas hold c by reference, which works because the parameter outlives the call of
    // hint_for. The inner one gives the same folder whatever drive letter it is asked for.
    drive.current = [&c] { return CurrentFolders{'C', [&c](char) { return c.current_folder; }}; };
  }
  EXPECT_EQ(hint_for(ending, c.run, drive, c.windows ? windows_texts() : posix_texts()), c.said);
}

// GoogleTest takes letters, digits and underscores in a test name, so spaces and punctuation are
// dropped: "a host path" becomes "ahostpath". Two rows must still differ after that, as duplicate
// names are refused.
INSTANTIATE_TEST_SUITE_P(Cases, Hints, ::testing::ValuesIn(hint_cases), [](const auto& info) {
  std::string name;
  for (const char* at = info.param.name; *at; ++at) {
    // The cast is needed because isalnum is undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
  }
  return name;
});

// The hints that name the program or a rule of the host, in each host's words;
// both hosts' tables are tried on every host.
struct HostHints {
  const char* host;
  // A reference, so a row keeps no copy of the texts.
  const HostTexts& texts;
  // The three expected texts each depend on the host: not_found and arguments by the command they
  // name, refused by the reasons it lists.
  std::string not_found;
  std::string refused;
  std::string arguments;
};

// The posix row names links that lead out of drive C: among the reasons for a refusal, and the
// Windows row must not.
const HostHints host_hints[] = {
    {"posix", posix_texts(),
     "tavrel: C:\\NONE.CSV is not in C:\\; tavrel --names lists the names to type\n",
     "tavrel: C:\\DATA.CSV is read-only, not allowed to this user, or reached by a link that "
     "leads out of drive C:\n",
     "tavrel: tavrel reads no arguments (x was not read); tavrel --help says how to use it\n"},
    {"windows", windows_texts(),
     "tavrel: C:\\NONE.CSV is not in C:\\; tavrel.exe --names lists the names to type\n",
     "tavrel: C:\\DATA.CSV is read-only, or not allowed to this user\n",
     "tavrel: tavrel.exe reads no arguments (x was not read); tavrel.exe --help says how to use "
     "it\n"},
};

// Shortens the calls below, where just the error number varies.
Ending failure(ErrorNumber number) { return Ending{Ending::Reason::failure, number, {}, 0}; }

TEST(Hints, EachHostNamesItsProgramAndOnlyItsOwnRules) {
  // A named vector, because arguments_note takes a span and a span needs storage that lives
  // through the call.
  const std::vector<std::string_view> argument{"x"};
  for (const auto& h : host_hints) {
    // No entry of the start folder begins with "none.csv", so the answer is the single line that
    // ends with the advice to use --names, where the command's name appears.
    EXPECT_EQ(hint_for(failure(file_not_found), {Step::source_open, "C:\\", "none.csv", ""},
                       drive_c(), h.texts),
              h.not_found)
        << h.host;
    EXPECT_EQ(hint_for(failure(path_file_access_error), {Step::source_open, "C:\\", "data.csv", ""},
                       drive_c(), h.texts),
              h.refused)
        << h.host;
    EXPECT_EQ(arguments_note(argument, h.texts), h.arguments) << h.host;
  }
}

// Past the label every line starts with, no Windows hint names the program
// without its .exe, nor says the Linux host's rule of links out of drive C:.
TEST(Hints, NoWindowsHintSaysWhatHoldsOnLinuxOnly) {
  // Rows written for posix go through the Windows texts too, so said is not compared here; the
  // loop looks for wording that must not occur. A row's current_folder is not applied either. A
  // row without a hint gives no lines and passes.
  for (const auto& c : hint_cases) {
    std::istringstream lines(hint_for(failure(c.number), c.run, drive_c(), windows_texts()));
    for (std::string said; std::getline(lines, said);) {
      // Cuts the label, which itself holds the bare program name and would fail the check below.
      // In "tavrel: the folder" the first ": " is at 6, so 8 characters go. This relies on each
      // line having a label.
      said.erase(0, said.find(": ") + 2);
      // Looks at each place the name occurs, since one line may hold several. Searching on from at
      // + 1 keeps the loop moving.
      for (auto at = said.find("tavrel"); at != std::string::npos;
           at = said.find("tavrel", at + 1)) {
        // 10 is the length of "tavrel.exe". Where the line ends sooner, compare takes what is
        // left, so a bare name at the end counts as different and does not throw.
        EXPECT_EQ(said.compare(at, 10, "tavrel.exe"), 0) << c.name << ": " << said;
      }
      // Part of the posix wording for a refused file, enough to recognise it by.
      EXPECT_EQ(said.find("leads out"), std::string::npos) << c.name << ": " << said;
    }
  }
}

TEST(Hints, OnlyAFailureHasOne) {
  // The step is past the Path field on purpose: at path_field, keys that ran out do get a line, as
  // the next test shows.
  const Progress run{Step::source_open, "C:\\", "", ""};
  EXPECT_EQ(hint_for(Ending{Ending::Reason::normal_end, 0, {}, 0}, run, drive_c(), posix_texts()),
            "");
  // The keys ran out at source_open, so the first branch of hint_for does not apply and the check
  // for a failure returns an empty text.
  EXPECT_EQ(hint_for(Ending{Ending::Reason::keys_ran_out, 0, {}, 0}, run, drive_c(), posix_texts()),
            "");
}

// Keys that ran out before the Path field was done: no keys were given at
// all, most likely, so the line says how they are.
TEST(Hints, KeysThatRanOutAtTheFirstFieldSayHowKeysAreGiven) {
  const Ending ran_out{Ending::Reason::keys_ran_out, 0, {}, 0};
  // This step together with keys_ran_out is the one pair that gets a hint without a failure. It is
  // tested before the table of hints, so the error number 0 plays no part.
  const Progress at_path{Step::path_field, "C:\\", "", ""};
  // The doubled backslashes stand for a backslash and an r in the text shown, which printf turns
  // into CR when a user runs the line.
  EXPECT_EQ(hint_for(ran_out, at_path, drive_c(), posix_texts()),
            "tavrel: keys come on standard input, each character a key and CR for Enter: printf "
            "'\\rdata.csv\\rout.txt\\r' | tavrel\n");
  EXPECT_EQ(hint_for(ran_out, at_path, drive_c(), windows_texts()),
            "tavrel: keys come on standard input, each character a key and CR for Enter: type "
            "keys.txt | tavrel.exe\n");
  // The same ending at a later field: some keys were evidently given, so nothing is said about how
  // to give them.
  const Progress at_output{Step::output_field, "C:\\", "data.csv", ""};
  EXPECT_EQ(hint_for(ran_out, at_output, drive_c(), posix_texts()), "");
}

// Two lines are possible. The count is said whenever keys are left; the line about a cut name also
// needs the conversion step, an output name of at least 12 characters and a first unread key that
// can be typed in a name.
TEST(UnreadKeysNote, CountsShowsTheFirstFewAndNamesACutOutput) {
  struct Case {
    // Given as the count, the first few keys and, where needed, whether there were more than the
    // count.
    UnreadKeys unread;
    Progress run;
    std::string said;
  };
  // With 20 keys unread and 12 shown, the text ends in "...". There the first key is e and
  // final-tabbed fills its 12 characters, so the second line follows, with the name as written:
  // FINAL-TA, then BBE, and the last d dropped. A CR after the same name means the user had
  // finished, so no cut is reported. With count 0 the note returns before it reads the first key,
  // which an empty text does not have. The plural depends on more as well: "1 key", but "more than
  // 1 keys".
  const Case cases[] = {
      {{0, ""}, {Step::conversion, "C:\\", "a.csv", "b.txt"}, ""},
      {{2, "\r\x1b"},
       {Step::conversion, "C:\\", "a.csv", "b.txt"},
       "tavrel: 2 keys left unread: \\x0d\\x1b\n"},
      {{20, "ed-export.tx"},
       {Step::conversion, "C:\\", "a.csv", "final-tabbed"},
       "tavrel: 20 keys left unread: ed-export.tx...\n"
       "tavrel: the Output File field holds 12 characters, so the name typed was cut: the output "
       "is C:\\FINAL-TA.BBE\n"},
      {{1, "\r"},
       {Step::conversion, "C:\\", "a.csv", "final-tabbed"},
       "tavrel: 1 key left unread: \\x0d\n"},
      // A writer that never stopped: counted as far as the bound.
      {{16384, "y\ny\ny\ny\ny\ny\n", true},
       {Step::conversion, "C:\\", "a.csv", "b.txt"},
       "tavrel: more than 16384 keys left unread: y\\x0ay\\x0ay\\x0ay\\x0ay\\x0ay\\x0a...\n"},
      {{1, "y", true},
       {Step::conversion, "C:\\", "a.csv", "b.txt"},
       "tavrel: more than 1 keys left unread: y...\n"},
      // FFh leaves a field as a key no field types: nothing was cut by it.
      {{1, "\xFF"},
       {Step::conversion, "C:\\", "a.csv", "final-tabbed"},
       "tavrel: 1 key left unread: \u00a0\n"},
  };
  for (const auto& c : cases) {
    // The drive serves just to work out the full name of a cut output. The unread keys label a
    // failed case.
    EXPECT_EQ(unread_keys_note(c.unread, c.run, drive_c()), c.said) << c.unread.first;
  }
}

TEST(ArgumentsNote, OneLineForArgumentsNotRead) {
  const std::vector<std::string_view> none;
  // Two arguments, of which the first is quoted and " ..." stands for the rest.
  const std::vector<std::string_view> two{"data.csv", "-x"};
  // Begins with an escape byte, which must come out as the four characters \x1b, so that a
  // terminal shows it and does not act on it.
  const std::vector<std::string_view> control{"\x1b]0;x"};
  // Without arguments there is no line at all, and the function returns before it asks for the
  // first one.
  EXPECT_EQ(arguments_note(none, posix_texts()), "");
  EXPECT_EQ(arguments_note(two, posix_texts()),
            "tavrel: tavrel reads no arguments (data.csv ... was not read); tavrel --help says "
            "how to use it\n");
  EXPECT_EQ(arguments_note(control, posix_texts()),
            "tavrel: tavrel reads no arguments (\\x1b]0;x was not read); tavrel --help says how "
            "to use it\n");
}

}  // namespace
}  // namespace tavrel
