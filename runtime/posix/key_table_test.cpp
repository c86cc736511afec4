// The key table: the pure mappings as tables (ncurses results, what follows an
// Esc), and byte sequences typed into a pseudo-terminal decoded by
// real ncurses under the terminal types that matter.
#include "runtime/posix/key_table.hpp"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include "runtime/posix/curses_variables.hpp"

namespace tavrel {
namespace {

// --- the pure mapping ---------------------------------------------------------

struct MappingCase {
  const char* name;
  int status;
  // A character when status is OK, a KEY_ constant when it is KEY_CODE_YES. The same number can
  // mean either, so 'a' under KEY_CODE_YES must give no key.
  wint_t value;
  std::optional<KeyCode> expected;
};

TEST(DecodeKey, MapsCursesResultsToKeyCodes) {
  // decode_character turns 127 and 10 into keys itself; the other characters go through the code
  // page lookup, so U+2592 gives 177 and the euro sign gives nothing. The ERR case carries a valid
  // letter to show that the status alone decides.
  const MappingCase cases[] = {
      {"home", KEY_CODE_YES, KEY_HOME, key::home},
      {"keypad home", KEY_CODE_YES, KEY_A1, key::home},
      {"page down", KEY_CODE_YES, KEY_NPAGE, key::page_down},
      {"F10 ends the first run", KEY_CODE_YES, KEY_F(10), key::f10},
      {"F11 jumps", KEY_CODE_YES, KEY_F(11), key::f11},
      {"F12", KEY_CODE_YES, KEY_F(12), key::f12},
      {"backspace key", KEY_CODE_YES, KEY_BACKSPACE, key::backspace},
      {"keypad enter", KEY_CODE_YES, KEY_ENTER, key::enter},
      {"resize is no key", KEY_CODE_YES, KEY_RESIZE, std::nullopt},
      {"a key the PC lacks", KEY_CODE_YES, KEY_F(13), std::nullopt},
      {"function code that equals a letter", KEY_CODE_YES, 'a', std::nullopt},
      {"DEL character", OK, 127, key::backspace},
      {"Ctrl-H", OK, 8, key::backspace},
      {"line feed", OK, 10, key::enter},
      {"carriage return", OK, 13, key::enter},
      {"escape", OK, 27, key::esc},
      {"Ctrl-C", OK, 3, 3},
      {"letter", OK, 'a', 'a'},
      {"shade", OK, 0x2592, 177},
      {"y diaeresis", OK, 0xFF, 152},
      {"no-break space", OK, 0xA0, 255},
      {"euro sign", OK, 0x20AC, std::nullopt},
      {"nothing read", ERR, 'a', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_key(c.status, c.value), c.expected) << c.name;
  }
}

// --- what follows an Esc ------------------------------------------------------

// ncurses results, as they come one after another.
using Inputs = std::vector<CursesInput>;

CursesInput ch(wint_t value) { return {OK, value}; }
CursesInput function(int curses_key) { return {KEY_CODE_YES, static_cast<wint_t>(curses_key)}; }

// Suits ASCII and control bytes, each becoming one OK result: "\033x" gives 27, then 'x'. A
// character past ASCII is added with ch, since ncurses reports it as one value, not as bytes.
Inputs text(std::string_view typed) {
  Inputs inputs;
  for (unsigned char c : typed) inputs.push_back(ch(c));
  return inputs;
}

Inputs operator+(Inputs a, const Inputs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every key the decoder gives for inputs that have all arrived.
std::vector<KeyCode> keys_of(const Inputs& inputs) {
  std::deque<CursesInput> waiting(inputs.begin(), inputs.end());
  // An empty queue stands for "nothing more has arrived", which is what lets an Esc at the end of
  // the inputs count as Esc alone.
  const KeyDecoder::Ready ready = [&]() -> std::optional<CursesInput> {
    if (waiting.empty()) return std::nullopt;
    const CursesInput next = waiting.front();
    waiting.pop_front();
    return next;
  };
  // One decoder serves the whole sequence because it may hold input back: for Esc Tab the first
  // call gives Esc and the held Tab comes out of the second.
  KeyDecoder decoder;
  std::vector<KeyCode> keys;
  while (auto key = decoder.next_key(ready)) keys.push_back(*key);
  return keys;
}

struct EscCase {
  const char* name;
  Inputs inputs;
  std::vector<KeyCode> expected;
};

TEST(KeyDecoder, EscAndWhatFollowsIt) {
  // In "\033[1;5Qa" the bytes 1 ; 5 are middle bytes and Q is final, so all are swallowed and 'a'
  // is left. In "\033[12\r" the return can be neither, so it ends the sequence early and is held
  // for the next call. With "\033[\r" nothing printable follows the bracket, so it counts as Alt
  // and [, with the return held. ESC O takes one byte only: "\033Oza" loses z and keeps a.
  const EscCase cases[] = {
      {"Esc alone", text("\033"), {key::esc}},
      {"Alt and a letter", text("\033x"), {-45}},
      {"Alt and a capital", text("\033X"), {-45}},
      {"Alt and digits", text("\0331\0330"), {-120, -129}},
      {"Alt and a shifted digit", text("\033!"), {-120}},
      {"Alt and the space bar", text("\033 "), {-57}},
      {"Alt and a key, then a letter", text("\033qa"), {-16, 'a'}},
      {"Esc before a control character", text("\033\t"), {key::esc, key::tab}},
      {"Esc before a function key", text("\033") + Inputs{function(KEY_UP)}, {key::esc, key::up}},
      {"Esc before a character past ASCII", text("\033") + Inputs{ch(0xE9)}, {key::esc, 130}},
      {"Esc Esc", text("\033\033"), {key::esc, key::esc}},
      {"Alt and [ with nothing after it", text("\033["), {-26}},
      {"Alt and O with nothing after it", text("\033O"), {-24}},
      {"Alt and [ before a control character", text("\033[\r"), {-26, key::enter}},
      {"an unknown CSI sequence is no key", text("\033[1;5Qa"), {'a'}},
      {"an unknown SS3 sequence is no key", text("\033Oza"), {'a'}},
      {"a CSI sequence cut short keeps its follower", text("\033[12\r"), {key::enter}},
      {"ordinary keys around", text("a\033bc"), {'a', -48, 'c'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys_of(c.inputs), c.expected) << c.name;
  }
}

TEST(AltKeys, EveryPrintableCharacterHasAnExtendedCode) {
  // The same range as the decoder's is_printable. A character without a code here would vanish
  // together with its Esc, because after_esc would return nothing and next_key would read on.
  for (char32_t c = 0x20; c <= 0x7E; ++c) {
    const auto code = alt_key(c);
    ASSERT_TRUE(code.has_value()) << "character " << static_cast<int>(c);
    // Negative, so that an Alt key cannot be taken for the code page byte of a typed character.
    EXPECT_LT(*code, 0);
  }
  EXPECT_EQ(alt_key(U'a'), -30);
  EXPECT_EQ(alt_key(U'Q'), -16);
  EXPECT_EQ(alt_key(U'z'), -44);
  EXPECT_EQ(alt_key(U'\u00E9'), std::nullopt);
}

// --- real ncurses on a pseudo-terminal -----------------------------------------

// An ncurses screen on the slave side of a fresh pty, set up as the terminal
// module sets up its own; the test types into the master side.
class PtyScreen {
 public:
  explicit PtyScreen(const char* term) {
    // Any early return leaves the later members at their empty values; ready() then reports false
    // and the destructor releases only what was obtained.
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    // Lets drain_output stop when the pty is empty instead of blocking in read.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // Each stream gets a duplicate, since fclose closes the descriptor under it and slave_ is
    // closed separately.
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm(term, out_, in_);
    if (!screen_) return;
    set_term(screen_);
    // Raw mode delivers Ctrl-C as character 3 instead of raising a signal, which the "Ctrl-C is a
    // key" case relies on.
    raw();
    noecho();
    nonl();
    // Makes ncurses assemble escape sequences into KEY_ values; without it they would arrive as
    // single characters.
    keypad(stdscr, TRUE);
    // Milliseconds ncurses waits after an Esc for the rest of a sequence before it hands over the
    // Esc itself.
    set_escdelay(25);
    // Has to come after newterm, because the bindings belong to the current screen.
    define_alternate_keys();
    // A bound on a broken case only; every case ends on its own sentinel key.
    wtimeout(stdscr, wait_limit_ms);
  }
  ~PtyScreen() {
    if (screen_) {
      // Comes before the streams are closed, since endwin still writes to the terminal through
      // out_.
      endwin();
      delscreen(screen_);
    }
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return screen_ != nullptr; }

  void type(const std::string& bytes) {
    drain_output();
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next key the decoder gives; nothing when ncurses times out. What
  // follows an Esc is looked at without waiting, as the terminal does.
  std::optional<KeyCode> next_key() {
    bool first = true;
    return decoder_.next_key([&]() -> std::optional<CursesInput> {
      // Only the first read of a call may wait, up to 5000 ms; later ones take 0. So an Esc is
      // judged by what is already there, and a lone one does not hang until the limit.
      wtimeout(stdscr, std::exchange(first, false) ? wait_limit_ms : 0);
      wint_t value = 0;
      const int status = wget_wch(stdscr, &value);
      if (status == ERR) return std::nullopt;
      return CursesInput{status, value};
    });
  }

  // The keys typed up to the sentinel.
  std::vector<KeyCode> keys_for(const std::string& bytes) {
    // The sentinel ends the loop even when a case gives no key at all, so a passing case does not
    // wait for a timeout. A case must not use \x01 in its own bytes.
    type(bytes + sentinel);
    std::vector<KeyCode> keys;
    while (auto key = next_key()) {
      if (*key == sentinel_code) return keys;
      keys.push_back(*key);
    }
    // Reached only when the sentinel never came out. No case expects 9999, so the comparison fails
    // and still shows the keys decoded before it.
    keys.push_back(timed_out);
    return keys;
  }

  static constexpr int wait_limit_ms = 5000;
  static constexpr char sentinel = '\x01';
  static constexpr KeyCode sentinel_code = 1;
  static constexpr KeyCode timed_out = 9999;

 private:
  // What ncurses writes to the screen is of no interest, but must not fill the pty.
  void drain_output() {
    char buffer[4096];
    while (read(master_, buffer, sizeof buffer) > 0) {
    }
  }

  int master_ = -1;
  int slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  // Kept across calls, because a follower held after an Esc belongs to the next key.
  KeyDecoder decoder_;
};

struct TypedCase {
  const char* name;
  std::string bytes;
  std::vector<KeyCode> expected;
};

// What every terminal type must decode the same way.
const std::vector<TypedCase> common_cases = {
    {"backspace as DEL", "\x7f", {key::backspace}},
    {"backspace as Ctrl-H", "\x08", {key::backspace}},
    {"carriage return", "\r", {key::enter}},
    {"line feed", "\n", {key::enter}},
    {"Ctrl-C is a key", "\x03", {3}},
    {"tab", "\t", {key::tab}},
    {"plain letters", "ab", {'a', 'b'}},
    {"e acute in UTF-8", "\xc3\xa9", {130}},
    {"character outside code page 437 ignored", "x\xe2\x82\xacy", {'x', 'y'}},
    {"insert", "\033[2~", {key::insert}},
    {"delete", "\033[3~", {key::del}},
    {"page up", "\033[5~", {key::page_up}},
    {"page down", "\033[6~", {key::page_down}},
    {"F6 to F10", "\033[17~\033[18~\033[19~\033[20~\033[21~", {-64, -65, -66, -67, -68}},
    {"F11 and F12", "\033[23~\033[24~", {key::f11, key::f12}},
    {"home in the VT220 form", "\033[1~", {key::home}},
    {"end in the VT220 form", "\033[4~", {key::end}},
    {"home in the CSI form", "\033[H", {key::home}},
    {"end in the CSI form", "\033[F", {key::end}},
    {"arrows in normal cursor mode",
     "\033[A\033[B\033[C\033[D",
     {key::up, key::down, key::right, key::left}},
    {"keys in a row", "a\033[Ab", {'a', key::up, 'b'}},
    {"Alt and a letter", "\033x", {-45}},
    {"Alt and a digit, then a letter", "\0331a", {-120, 'a'}},
    {"Esc before a control key", "\033\r", {key::esc, key::enter}},
};

const std::vector<TypedCase> xterm_cases = {
    {"arrows in application mode",
     "\033OA\033OB\033OC\033OD",
     {key::up, key::down, key::right, key::left}},
    {"home in the SS3 form", "\033OH", {key::home}},
    {"end in the SS3 form", "\033OF", {key::end}},
    {"F1 to F4", "\033OP\033OQ\033OR\033OS", {-59, -60, -61, -62}},
    {"F5", "\033[15~", {-63}},
    {"keypad enter", "\033OM", {key::enter}},
};

// define_alternate_keys does not list these forms, so they must come from the terminfo entry.
// Unknown to ncurses, "\033[[A" would be skipped up to the second bracket and leave a stray 'A'.
const std::vector<TypedCase> linux_cases = {
    {"F1 to F5", "\033[[A\033[[B\033[[C\033[[D\033[[E", {-59, -60, -61, -62, -63}},
};

class TypedKeys : public ::testing::TestWithParam<const char*> {
 protected:
  // ncurses decodes typed bytes by the locale's character type: in UTF-8, C3 A9 arrives as one
  // character and gives 130. It is set before any screen is opened.
  static void SetUpTestSuite() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

TEST_P(TypedKeys, DecodeToKeyCodes) {
  PtyScreen screen(GetParam());
  ASSERT_TRUE(screen.ready()) << "no terminfo entry for " << GetParam();
  // A copy, since the terminal's own cases are appended to it.
  std::vector<TypedCase> cases = common_cases;
  // vt100's own entry lacks most of these keys: the xterm forms must be known anyway.
  const auto& own = std::string(GetParam()) == "linux" ? linux_cases : xterm_cases;
  cases.insert(cases.end(), own.begin(), own.end());
  // The cases share one screen and one decoder, so each must be read through to its sentinel
  // before the next is typed.
  for (const auto& c : cases) {
    EXPECT_EQ(screen.keys_for(c.bytes), c.expected) << c.name;
  }
}

// Nothing follows the Esc: ncurses must give it up after its short delay.
TEST_P(TypedKeys, LoneEscArrivesWithoutAnotherKey) {
  PtyScreen screen(GetParam());
  ASSERT_TRUE(screen.ready());
  // Typed without the sentinel, which would count as the follower. After the short delay ncurses
  // gives 27, the next read finds nothing, and after_esc returns Esc.
  screen.type("\033");
  EXPECT_EQ(screen.next_key(), key::esc);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TypedKeys,
                         ::testing::Values("xterm", "linux", "xterm-256color", "vt100"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "xterm-256color" becomes "xterm_256color".
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tavrel
