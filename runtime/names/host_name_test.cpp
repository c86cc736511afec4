// Code page 437 names as host names: a table of spellings, and every high byte
// one whole UTF-8 character of its own.
#include "runtime/names/host_name.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "runtime/text/cp437.hpp"
#include "runtime/text/utf8.hpp"

namespace tavrel {
namespace {

TEST(HostSpelling, Table) {
  struct Case {
    std::string component;
    std::string host;
  };
  const Case cases[] = {
      {"DATA.CSV", "DATA.CSV"},
      {"", ""},
      {"CAF\x82.CSV", "CAF\xC3\xA9.CSV"},        // é
      {"\x90T\x82", "\xC3\x89T\xC3\xA9"},        // É and é: two bytes, two letters
      {"\x80", "\xC3\x87"},                      // Ç, the first high byte
      {"\xE1", "\xC3\x9F"},                      // ß
      {"\x9E", "\xE2\x82\xA7"},                  // ₧, three bytes of UTF-8
      {"\xCD\xBA", "\xE2\x95\x90\xE2\x95\x91"},  // the double frame lines
      {"\xFF", "\xC2\xA0"},                      // no-break space, the last
      {"~\x7F!", "~\x7F!"},                      // below 80h nothing changes, not even to a glyph
  };
  for (const auto& c : cases) EXPECT_EQ(host_spelling(c.component), c.host) << c.component;
}

// Each high byte is one whole, valid UTF-8 character of its own, read by the
// strict reader that host names and piped keys share: the same on every host,
// whatever its C library's locales.
TEST(HostSpelling, EveryHighByteIsOneDistinctUtf8Character) {
  std::set<std::string> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string spelled = host_spelling(std::string(1, static_cast<char>(byte)));
    const Utf8Char read =
        read_utf8(std::span(reinterpret_cast<const std::uint8_t*>(spelled.data()), spelled.size()));
    EXPECT_EQ(read.read, Utf8Read::character) << byte;
    EXPECT_EQ(read.length, spelled.size()) << byte;
    EXPECT_EQ(read.ch, cp437_to_unicode(static_cast<std::uint8_t>(byte))) << byte;
    seen.insert(spelled);
  }
  EXPECT_EQ(seen.size(), 128u);
}

}  // namespace
}  // namespace tavrel
