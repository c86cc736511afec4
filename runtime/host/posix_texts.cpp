// What the program says on a POSIX host.
#include "runtime/host/host_texts.hpp"

namespace tavrel {
namespace {

constexpr std::string_view help = R"(Usage: tavrel
       tavrel --names | --help | -h | --version | -V

Turns a spreadsheet or database export into tab-delimited text: every comma
becomes a TAB, every double quote is left out, every other byte passes as it
is, and the source ends at its end or at its first 1Ah byte. A comma inside a
quoted field becomes a TAB too ("2,666" becomes 2<TAB>666).
A UTF-16 source (first bytes FF FE or FE FF) is converted so by 16-bit unit.

The program asks, full screen, for a Path (preset to C:\), a Source File and
an Output File. Drive C: is the folder it was started in, and C:\ is that
folder; nothing outside it can be reached. When standard input is not a
terminal, each character of it is one key and CR (or CR LF) is Enter:
    printf '\rdata.csv\rout.txt\r' | tavrel

To leave before anything is written, end the Source File or the Output File
field empty (Enter or Esc), then press a key; SIGINT from outside ends the
program at any time (exit code 130).

Names are eight-plus-three names, found ignoring the case of a to z. A longer
host name is also reached by its short alias: country-codes.csv is
COUNTR~1.CSV. When several names of a folder share the first six characters
and the extension, each alias takes two characters and four hex digits of a
hash of the name instead (CO3F9A~1.CSV). tavrel --names shows which name to
type for each file of the current folder.

A name of 12 characters (every alias such as COUNTR~1.CSV is one) fills its
field, and the field ends by itself: type the next name right after it, with
no Enter between, or that Enter ends the next field empty:
    printf '\rCOUNTR~1.CSVout.txt\r' | tavrel

After a failure, a line or two on standard error say what to mend and what
to type instead. A Path longer than its field's 22 characters is typed from a
folder further down, with tavrel started there.

Exit codes: 0 after the thank-you line; the error number after a failure
report (53 "File not found", 61 "Disk full", ...); 1 when the keys run out or
the terminal cannot be set up; 128 + n when ended by signal n.

Options:
  --names        list the current folder's entries with the 8.3 name of each
  -h, --help     show this text
  -V, --version  show the version
Any other argument is not read: the program runs as without it, and says so.

Manual: man tavrel (doc/tavrel.1 in the sources).
)";

constexpr HostTexts texts{
    help,
    {},
    {},
    "the Path field holds {width} characters: start tavrel in the folder {folder}, which is "
    "{full}, and type the rest of the path after C:\\",
    "drive C: is the only drive, the folder tavrel was started in: start tavrel in the folder "
    "that holds the file and keep Path C:\\",
    "drive C: is the only drive, the folder tavrel was started in, so {path} was looked for in "
    "it: start tavrel in {path} and keep Path C:\\",
    "printf '\\rdata.csv\\rout.txt\\r' | tavrel",
};

}  // namespace

const HostTexts& posix_texts() { return texts; }

}  // namespace tavrel
