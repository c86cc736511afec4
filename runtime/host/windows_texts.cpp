// What the program says on Windows: the real drives and the current folder,
// keys piped by the console's own commands, Ctrl+Break, and the README that
// comes in the package.
#include "runtime/host/host_texts.hpp"

namespace tavrel {
namespace {

constexpr std::string_view help = R"(Usage: tavrel.exe
       tavrel.exe --names | --help | -h | /? | --version | -V

Turns a spreadsheet or database export into tab-delimited text: every comma
becomes a TAB, every double quote is left out, every other byte passes as it
is, and the source ends at its end or at its first 1Ah byte. A comma inside a
quoted field becomes a TAB too ("2,666" becomes 2<TAB>666).
A UTF-16 source (first bytes FF FE or FE FF) is converted so by 16-bit unit.

The program asks, full screen, for a Path (preset to C:\), a Source File and
an Output File. Drive letters are the real drives: C:\ is the root of drive
C:. A name without a drive is on the current drive, and a Path without a
folder from the root starts at that drive's current folder: Path . is the
folder the program was started in (type . then Del twice over the preset),
an empty Path the current drive's root. When standard input is not the
console, each character of it is one key and CR (or CR LF) is Enter:
    type keys.txt | tavrel.exe

To leave before anything is written, end the Source File or the Output File
field empty (Enter or Esc), then press a key. Ctrl+C is an ordinary key;
Ctrl+Break ends the program at any time (exit code 130).

Names are eight-plus-three names. A longer name is reached by the short name
the volume keeps for it (dir /x shows them), or where it keeps none by an
alias made from it: country-codes.csv is COUNTR~1.CSV. tavrel.exe --names
shows which name to type for each file of the current folder.

A name of 12 characters (every alias such as COUNTR~1.CSV is one) fills its
field, and the field ends by itself: type the next name right after it, with
no Enter between, or that Enter ends the next field empty.

After a failure, a line or two say what to mend and what to type instead. A
Path longer than its field's 22 characters is typed from a folder further
down, with tavrel.exe started there.

Exit codes: 0 after the thank-you line; the error number after a failure
report (53 "File not found", 61 "Disk full", ...); 1 when the keys run out or
the console cannot be set up; 129 when the console is closed; 130 on
Ctrl+Break.

Options:
  --names         list the current folder's entries with the 8.3 name of each
  -h, --help, /?  show this text
  -V, --version   show the version
Any other argument is not read: the program runs as without it, and says so.

Manual: README.txt, beside tavrel.exe in the package.
)";

constexpr HostTexts texts{
    help,
    "/?",
    "Press any key to close this window.",
    "the Path field holds {width} characters: start tavrel.exe in {full}, and type the Path "
    "from there: a dot, then the rest of the path",
    {},
    {},
    "type keys.txt | tavrel.exe",
};

}  // namespace

const HostTexts& windows_texts() { return texts; }

}  // namespace tavrel
