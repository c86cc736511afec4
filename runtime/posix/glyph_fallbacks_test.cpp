// The glyph rule as tables: the drawing fallbacks byte by byte, and what each
// kind of byte becomes in a UTF-8 locale and in one that shows ASCII only.
#include "runtime/posix/glyph_fallbacks.hpp"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Checks the two layers of the glyph rule apart. The first three tests call drawing_fallback
// directly: literal cases, then two sweeps over 0 to 255 for which bytes have a fallback and
// whether its two characters agree. The locale tests go through glyph_table: the fixture switches
// LC_CTYPE, the table is built under it, and expect_glyphs compares chosen entries. The locale has
// to be set before the table is built, because with utf8 false the table depends on the current
// character type.
TEST(DrawingFallback, LinesAndBlocksTakeTheAlternateSetsPieceOfTheSameShape) {
  struct Case {
    std::uint8_t byte;
    char acs;
    char ascii;
  };
  // Every piece of the alternate set, and every double line folded to a single one.
  const Case cases[] = {
      {179, 'x', '|'}, {186, 'x', '|'}, {196, 'q', '-'}, {205, 'q', '='}, {218, 'l', '+'},
      {201, 'l', '+'}, {191, 'k', '+'}, {187, 'k', '+'}, {217, 'j', '+'}, {188, 'j', '+'},
      {192, 'm', '+'}, {200, 'm', '+'}, {195, 't', '+'}, {204, 't', '+'}, {180, 'u', '+'},
      {185, 'u', '+'}, {193, 'v', '+'}, {202, 'v', '+'}, {194, 'w', '+'}, {203, 'w', '+'},
      {197, 'n', '+'}, {206, 'n', '+'}, {181, 'u', '+'}, {198, 't', '+'}, {207, 'v', '+'},
      {210, 'w', '+'}, {213, 'l', '+'}, {190, 'j', '+'}, {216, 'n', '+'}, {176, 'a', '#'},
      {178, 'a', '#'}, {219, '0', '#'}, {223, '0', '#'}, {254, '0', '#'}, {241, 'g', '+'},
      {242, 'z', '>'}, {243, 'y', '<'}, {248, 'f', 'o'}, {249, '~', '.'}, {250, '~', '.'},
  };
  for (const auto& c : cases) {
    const auto f = drawing_fallback(c.byte);
    // Stops at a byte without a fallback, since the next lines dereference f. The int{} makes the
    // message show a number instead of a raw character.
    ASSERT_TRUE(f) << int{c.byte};
    EXPECT_EQ(f->acs, c.acs) << int{c.byte};
    EXPECT_EQ(f->ascii, c.ascii) << int{c.byte};
  }
}

TEST(DrawingFallback, EveryLineAndBlockHasOneAndNothingElseDoes) {
  // An int counter, because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    // Bytes 176 to 223 are one unbroken run of 48 and seven more stand alone, so 55 bytes need a
    // fallback and 201 must have none. This also reaches bytes the case table skips, such as 177.
    const bool drawing = (b >= 176 && b <= 223) || b == 241 || b == 242 || b == 243 || b == 248 ||
                         b == 249 || b == 250 || b == 254;
    EXPECT_EQ(drawing_fallback(static_cast<std::uint8_t>(b)).has_value(), drawing) << b;
  }
}

TEST(DrawingFallback, TheAsciiStandInDrawsTheSamePiece) {
  for (int b = 0; b < 256; ++b) {
    const auto f = drawing_fallback(static_cast<std::uint8_t>(b));
    if (!f) continue;
    switch (f->acs) {
      case 'x': EXPECT_EQ(f->ascii, '|') << b; break;
      // Single and double lines share the alternate piece 'q' but stay distinct in ASCII: 196
      // gives '-' and 205 gives '='.
      case 'q': EXPECT_TRUE(f->ascii == '-' || f->ascii == '=') << b; break;
      case 'a':
      case '0': EXPECT_EQ(f->ascii, '#') << b; break;
      case 'l':
      case 'k':
      case 'j':
      case 'm':
      case 't':
      case 'u':
      case 'v':
      case 'w':
      case 'n': EXPECT_EQ(f->ascii, '+') << b; break;
      // Symbols such as 'g' (241) and '~' (249) follow no shape rule; the case table fixes their
      // ASCII characters.
      default: break;
    }
  }
}

// The process's character type, set for one test and put back after it.
class CharacterType : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so one test's locale does not leak into the next.
  void TearDown() override { std::setlocale(LC_CTYPE, before_.c_str()); }
  static void use(const char* locale) { ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr); }

 private:
  // A null locale only asks for the current name. The result is copied because a later setlocale
  // call may overwrite the string it points to.
  std::string before_ = std::setlocale(LC_CTYPE, nullptr);
};

struct GlyphCase {
  std::uint8_t byte;
  Glyph::Kind kind;
  wchar_t character;  // for character
  char acs;           // for alternate
  std::string printed;
};

void expect_glyphs(const GlyphTable& table, const std::vector<GlyphCase>& cases) {
  for (const auto& c : cases) {
    const Glyph& g = table[c.byte];
    EXPECT_EQ(g.kind, c.kind) << int{c.byte};
    // The character and acs fields are compared only for the kind that uses them, so a case may
    // leave the other at 0. Kind and printed bytes are checked for every case.
    if (c.kind == Glyph::Kind::character) {
      EXPECT_EQ(g.character, c.character) << int{c.byte};
    }
    if (c.kind == Glyph::Kind::alternate) {
      EXPECT_EQ(g.acs, c.acs) << int{c.byte};
    }
    EXPECT_EQ(g.printed, c.printed) << int{c.byte};
  }
}

TEST_F(CharacterType, InUtf8EveryByteIsItsOwnCharacter) {
  use("C.UTF-8");
  using K = Glyph::Kind;
  // The printed bytes are the character's UTF-8 form: 0x82 becomes U+00E9 and prints as C3 A9, two
  // bytes, while 0xCD becomes U+2550 and takes three.
  expect_glyphs(glyph_table(true), {
                                       {'A', K::character, L'A', 0, "A"},
                                       {0x82, K::character, L'\u00E9', 0, "\xC3\xA9"},
                                       {0xCD, K::character, L'\u2550', 0, "\xE2\x95\x90"},
                                       {0xB1, K::character, L'\u2592', 0, "\xE2\x96\x92"},
                                       {0xFB, K::character, L'\u221A', 0, "\xE2\x88\x9A"},
                                   });
}

TEST_F(CharacterType, OutsideItLinesGoToTheAlternateSetAndTheRestToAQuestionMark) {
  use("C");
  using K = Glyph::Kind;
  // Drawing and printing part ways here: 0xCD is drawn as 'q' from the alternate set but printed
  // as '='. 0x82 has no drawing fallback, so it ends as '?'.
  expect_glyphs(glyph_table(false), {
                                        {'A', K::character, L'A', 0, "A"},
                                        {' ', K::character, L' ', 0, " "},
                                        {0x82, K::ascii, 0, 0, "?"},
                                        {0xFB, K::ascii, 0, 0, "?"},
                                        {0xCD, K::alternate, 0, 'q', "="},
                                        {0xC9, K::alternate, 0, 'l', "+"},
                                        {0xB1, K::alternate, 0, 'a', "#"},
                                    });
}

}  // namespace
}  // namespace tavrel
