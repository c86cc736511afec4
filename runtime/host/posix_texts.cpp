// What the program says on a POSIX host.
#include "runtime/host/host_texts.hpp"

#include "runtime/host/help_paragraphs.hpp"

namespace tavrel {
namespace {

// Joins this host's own help pieces with the shared paragraphs at compile time and puts the
// result, beside the hint sentences, in one constant table that posix_texts hands out by
// reference. Several pieces start or stop in mid-sentence and the join adds nothing between them,
// so their wording, punctuation and order depend on each other.
constexpr std::string_view usage = R"(Usage: tavrel
       tavrel --names | --help | -h | --version | -V
)";

constexpr std::string_view the_screen =
    R"(The program asks, full screen, for a Path (preset to C:\), a Source File and
an Output File. Drive C: is the folder it was started in, and C:\ is that
folder; nothing outside it can be reached. When standard input is not a
terminal, each character of it is one key and CR (or CR LF) is Enter:
    printf '\rdata.csv\rout.txt\r' | tavrel
)";

// Runs on from "then press a key", hence the semicolon. The joined line is 44 + 30 = 74
// characters, within the 79 that the test allows; its length here alone does not show that.
constexpr std::string_view by_signal = R"(; SIGINT from outside ends the
program at any time (exit code 130).

Names are eight-plus-three names, found ignoring the case of a to z. A longer
host name is also reached by its short alias: country-codes.csv is
COUNTR~1.CSV. When several names of a folder share the first six characters
and the extension, each alias takes two characters and four hex digits of a
hash of the name instead (CO3F9A~1.CSV). tavrel --names shows which name to
type for each file of the current folder.
)";

// The 12 characters of COUNTR~1.CSV fill the Source File field, so no \r follows them; out.txt has
// only 7 and needs its own.
constexpr std::string_view next_name = R"(:
    printf '\rCOUNTR~1.CSVout.txt\r' | tavrel

After a failure, a line or two on standard error say what to mend and what
to type instead. A Path longer than its field's 22 characters is typed from a
folder further down, with tavrel started there.
)";

// Completes "1 when the keys run out or the ". SIGINT is signal 2, so 128 + n agrees with the 130
// given above.
constexpr std::string_view last_exit_codes =
    R"(terminal cannot be set up; 128 + n when ended by signal n.

Options:
  --names        list the current folder's entries with the 8.3 name of each
  -h, --help     show this text
  -V, --version  show the version
)";

constexpr std::string_view manual = "Manual: man tavrel (doc/tavrel.1 in the sources).\n";

constexpr std::string_view help =
    help::joined<usage, help::what_it_does, the_screen, help::leaving_early, by_signal,
                 help::full_field, next_name, help::exit_codes, last_exit_codes,
                 help::other_arguments, manual>;

// Filled by position, and every field is a string_view, so two entries swapped would still
// compile. The two empty ones are help_switch and close_prompt.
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
    "tavrel",
    "is read-only, not allowed to this user, or reached by a link that leads out of drive C:",
};

}  // namespace

const HostTexts& posix_texts() { return texts; }

}  // namespace tavrel
