// What the program says on Windows: the real drives and the current folder,
// keys piped by the console's own commands, Ctrl+Break, and the README that
// comes in the package.
#include "runtime/host/host_texts.hpp"

#include "runtime/host/help_paragraphs.hpp"

namespace tavrel {
namespace {

// Builds the Windows help from its own pieces and the shared paragraphs, in the same order as the
// POSIX one, and keeps it with the Windows hints in a constant table that windows_texts returns by
// reference. The test bars words such as "terminal", "signal" and "printf" from this help, so
// these pieces speak of the console and of Ctrl+Break instead.
constexpr std::string_view usage = R"(Usage: tavrel.exe
       tavrel.exe --names | --help | -h | /? | --version | -V
)";

constexpr std::string_view the_screen =
    R"(The program asks, full screen, for a Path (preset to C:\), a Source File and
an Output File. Drive letters are the real drives: C:\ is the root of drive
C:. A name without a drive is on the current drive, and a Path without a
folder from the root starts at that drive's current folder: Path . is the
folder the program was started in (type . then Del twice over the preset),
an empty Path the current drive's root. When standard input is not the
console, each character of it is one key and CR (or CR LF) is Enter:
    type keys.txt | tavrel.exe
)";

constexpr std::string_view by_ctrl_break = R"(. Ctrl+C is an ordinary key;
Ctrl+Break ends the program at any time (exit code 130).

Names are eight-plus-three names. A longer name is reached by the short name
the volume keeps for it (dir /x shows them), or where it keeps none by an
alias made from it: country-codes.csv is COUNTR~1.CSV. tavrel.exe --names
shows which name to type for each file of the current folder.
)";

// Only the full stop that ends the shared sentence about full fields, where the POSIX piece has a
// colon and an example command.
constexpr std::string_view next_name = R"(.

After a failure, a line or two say what to mend and what to type instead. A
Path longer than its field's 22 characters is typed from a folder further
down, with tavrel.exe started there.
)";

constexpr std::string_view last_exit_codes =
    R"(console cannot be set up; 129 when the console is closed; 130 on
Ctrl+Break.

Options:
  --names         list the current folder's entries with the 8.3 name of each
  -h, --help, /?  show this text
  -V, --version   show the version
)";

constexpr std::string_view manual = "Manual: README.txt, beside tavrel.exe in the package.\n";

// The name before :: is looked up among namespaces and types only, so help:: still means the
// namespace although this constant is called help too.
constexpr std::string_view help =
    help::joined<usage, help::what_it_does, the_screen, help::leaving_early, by_ctrl_break,
                 help::full_field, next_name, help::exit_codes, last_exit_codes,
                 help::other_arguments, manual>;

constexpr HostTexts texts{
    help,
    "/?",
    "Press any key to close this window.",
    "the Path field holds {width} characters: start tavrel.exe in {full}, and type the Path "
    "from there: a dot, then the rest of the path",
    {},
    {},
    "type keys.txt | tavrel.exe",
    "tavrel.exe",
    "is read-only, or not allowed to this user",
};

}  // namespace

const HostTexts& windows_texts() { return texts; }

}  // namespace tavrel
