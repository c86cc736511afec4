// Every kernel this machine can run against the one-byte-at-a-time rule and the
// one-unit-at-a-time rule of UTF-16, on random sources of every short length
// and alignment and on longer ones.
#include "convert/kernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/reference_conversion.hpp"

namespace tavrel {
namespace {

using testing::converted_by_byte_rule;
using testing::converted_by_unit_rule;
using testing::random_source;
using testing::random_utf16_source;

constexpr std::uint8_t guard_byte = 0xA5;
constexpr std::size_t guard_length = 64;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Outcome {
  KernelResult result;
  std::string output;        // the first `written` bytes
  bool guard_intact = true;  // nothing was stored past the output span
};

// The output span is exactly as long as asked, with guard bytes behind it. With
// an order, the kernel's UTF-16 version runs.
Outcome run_kernel(const KernelChoice& kernel, std::string_view source, std::size_t room,
                   std::optional<UnitOrder> order = {}) {
  std::vector<std::uint8_t> out(room + guard_length, guard_byte);
  Outcome o;
  o.result = order ? kernel.run_units(bytes_of(source), std::span(out).first(room), *order)
                   : kernel.run(bytes_of(source), std::span(out).first(room));
  o.output.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(o.result.written));
  o.guard_intact = std::all_of(out.begin() + static_cast<std::ptrdiff_t>(room), out.end(),
                               [](std::uint8_t b) { return b == guard_byte; });
  return o;
}

void expect_as_reference(const KernelChoice& kernel, std::string_view source) {
  const std::string expected = converted_by_byte_rule(source);
  const std::size_t end = std::min(source.find('\x1A'), source.size());
  const Outcome o = run_kernel(kernel, source, source.size());
  ASSERT_EQ(o.output, expected) << kernel.name << ", source of " << source.size();
  ASSERT_EQ(o.result, (KernelResult{end, expected.size(), end < source.size()})) << kernel.name;
  ASSERT_TRUE(o.guard_intact) << kernel.name << " wrote past the output span";
}

TEST(Kernel, TheReferenceAndAVectorisedVersionAreAvailable) {
  const auto kernels = usable_kernels();
  ASSERT_GE(kernels.size(), 2u);
  EXPECT_EQ(kernels.front().name, "scalar");
}

// The list against the compiler's own reading of the CPU and the system: every
// kernel this machine can run is in it, and so runs in every test here.
TEST(Kernel, EveryKernelThisMachineCanRunIsListed) {
  std::vector<std::string_view> names;
  for (const auto& kernel : usable_kernels()) names.push_back(kernel.name);
  std::vector<std::string_view> expected{"scalar", "portable"};
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) expected.push_back("avx2");
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2")) {
    expected.push_back("avx512");
  }
#endif
  EXPECT_EQ(names, expected);
}

TEST(Kernel, KnownSources) {
  struct Case {
    std::string_view source;
    std::string_view output;
    bool stopped;
  };
  const Case cases[] = {
      {"a,b\r\n", "a\tb\r\n", false},
      {"\"x,y\",3", "x\ty\t3", false},
      {"\"\"", "", false},
      {"", "", false},
      {"\x1A"
       "abc",
       "", true},
      {"ab\x1A,\"", "ab", true},
      {std::string_view("\0,\0", 3), std::string_view("\0\t\0", 3), false},
  };
  for (const auto& kernel : usable_kernels()) {
    for (const auto& c : cases) {
      const Outcome o = run_kernel(kernel, c.source, c.source.size());
      EXPECT_EQ(o.output, c.output) << kernel.name;
      EXPECT_EQ(o.result.stopped_at_1Ah, c.stopped) << kernel.name;
    }
  }
}

// Every length up to a few vector steps, from every alignment of the source.
TEST(Kernel, MatchesTheByteRuleAtEveryShortLengthAndAlignment) {
  std::mt19937_64 rng(1);
  for (const auto& kernel : usable_kernels()) {
    for (std::size_t length = 0; length <= 200; ++length) {
      for (std::size_t offset = 0; offset < 32; offset += 7) {
        const std::string padded = random_source(rng, length + offset);
        expect_as_reference(kernel, std::string_view(padded).substr(offset));
      }
    }
  }
}

TEST(Kernel, MatchesTheByteRuleOnLongRandomSources) {
  std::mt19937_64 rng(2);
  for (int round = 0; round < 200; ++round) {
    const std::string source =
        random_source(rng, std::uniform_int_distribution<std::size_t>(0, 20000)(rng));
    for (const auto& kernel : usable_kernels()) expect_as_reference(kernel, source);
  }
}

// Whole steps of quotes, of commas and of neither, in every pattern of eight.
TEST(Kernel, EveryPatternOfQuotesInEightBytes) {
  std::string source;
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    for (unsigned j = 0; j < 8; ++j) source += (pattern >> j & 1) ? '"' : "ab,cd,ef"[j];
  }
  for (const auto& kernel : usable_kernels()) expect_as_reference(kernel, source);
}

TEST(Kernel, ASmallerOutputOnlyLimitsWhatIsTaken) {
  const std::string source = "a,\"b\",c,d\"e\"f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,0,1,2,3";
  for (const auto& kernel : usable_kernels()) {
    for (std::size_t room = 0; room <= source.size(); ++room) {
      const Outcome o = run_kernel(kernel, source, room);
      EXPECT_EQ(o.result.taken, room) << kernel.name;
      EXPECT_EQ(o.output, converted_by_byte_rule(source.substr(0, room))) << kernel.name;
      EXPECT_TRUE(o.guard_intact) << kernel.name << " with room " << room;
    }
  }
}

// In place, the output over the source itself: short sources from every
// alignment, long random ones (1Ah now and then), whole chunks without quotes
// and a 1Ah behind them. What lies from the 1Ah on stays as it was.
TEST(Kernel, InPlaceMatchesTheByteRule) {
  std::mt19937_64 rng(3);
  std::vector<std::string> sources;
  for (std::size_t length = 0; length <= 300; length += 3) {
    sources.push_back(random_source(rng, length));
  }
  for (int round = 0; round < 40; ++round) {
    sources.push_back(
        random_source(rng, std::uniform_int_distribution<std::size_t>(0, 20000)(rng)));
  }
  sources.push_back(std::string(1000, 'a') + "\x1A\"b,c");
  sources.push_back(std::string(1000, ',') + std::string(1000, '"') + std::string(1000, 'x'));
  for (const auto& kernel : usable_kernels()) {
    for (const std::string& source : sources) {
      for (std::size_t offset = 0; offset < 3; ++offset) {
        std::vector<std::uint8_t> bytes(offset + source.size() + guard_length, guard_byte);
        std::copy(source.begin(), source.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        const auto block = std::span(bytes).subspan(offset, source.size());
        const KernelResult result = kernel.run(block, block);
        const std::string expected = converted_by_byte_rule(source);
        const std::size_t end = std::min(source.find('\x1A'), source.size());
        ASSERT_EQ(result, (KernelResult{end, expected.size(), end < source.size()}))
            << kernel.name << ", source of " << source.size();
        ASSERT_EQ(
            std::string(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(result.written)),
            expected)
            << kernel.name << ", source of " << source.size();
        ASSERT_EQ(std::string(block.begin() + static_cast<std::ptrdiff_t>(end), block.end()),
                  source.substr(end))
            << kernel.name << " wrote over the rest of the source";
        ASSERT_TRUE(std::all_of(bytes.end() - guard_length, bytes.end(),
                                [](std::uint8_t b) { return b == guard_byte; }))
            << kernel.name << " wrote past the block";
      }
    }
  }
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

// A step or a chunk without any quote takes another road than one with a
// quote, and one holding the end mark another again: one quote, or one 1Ah
// behind a few quotes, at every place of a 300-byte text with commas, and none.
TEST(Kernel, OneQuoteOrEndMarkAtEveryPlaceOrNone) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 7 == 3 ? ',' : static_cast<char>('a' + i % 26);
  std::string quoted = text;
  for (std::size_t at = 5; at < quoted.size(); at += 40) quoted[at] = '"';
  for (const auto& kernel : usable_kernels()) {
    expect_as_reference(kernel, text);
    for (std::size_t at = 0; at < text.size(); ++at) {
      for (const auto& [base, mark] : {std::pair{text, '"'}, std::pair{quoted, '\x1A'}}) {
        std::string source = base;
        source[at] = mark;
        expect_as_reference(kernel, source);
      }
    }
  }
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

constexpr UnitOrder orders[] = {UnitOrder::little_endian, UnitOrder::big_endian};

bool big(UnitOrder order) { return order == UnitOrder::big_endian; }

std::string_view name_of(UnitOrder order) { return big(order) ? "big-endian" : "little-endian"; }

// Little-endian bytes in the other order: each pair swapped, a last odd byte kept.
std::string in_order(std::string_view little_endian, UnitOrder order) {
  std::string bytes(little_endian);
  if (big(order)) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  return bytes;
}

// A kernel takes whole units only and leaves a last odd byte to its caller.
void expect_units_as_reference(const KernelChoice& kernel, std::string_view source,
                               UnitOrder order) {
  const std::size_t whole = source.size() & ~std::size_t{1};
  const std::string_view units = source.substr(0, whole);
  std::size_t end = 0;
  while (end < whole && in_order(units.substr(end, 2), order) != std::string_view("\x1A\0", 2)) {
    end += 2;
  }
  const std::string expected = converted_by_unit_rule(units, big(order));
  const Outcome o = run_kernel(kernel, source, source.size(), order);
  ASSERT_EQ(o.output, expected) << kernel.name << ", " << name_of(order) << ", source of "
                                << source.size();
  ASSERT_EQ(o.result, (KernelResult{end, expected.size(), end < whole}))
      << kernel.name << ", " << name_of(order);
  ASSERT_TRUE(o.guard_intact) << kernel.name << " wrote past the output span";
}

TEST(UnitKernel, KnownSourcesInBothOrders) {
  using namespace std::string_view_literals;
  struct Case {
    const char* name;
    std::string_view source;  // little-endian: the other order swaps each pair
    std::string_view output;
    std::size_t taken;
    bool stopped;
  };
  const Case cases[] = {
      {"comma after the mark", "\xFF\xFE\x61\0,\0b\0"sv, "\xFF\xFE\x61\0\t\0b\0"sv, 8, false},
      {"quote", "\"\0x\0\"\0"sv, "x\0"sv, 6, false},
      {"doubled quote", "\"\0\"\0"sv, ""sv, 4, false},
      {"1Ah unit", "a\0\x1A\0,\0"sv, "a\0"sv, 2, true},
      {"1Ah unit first", "\x1A\0a\0"sv, ""sv, 0, true},
      {"1Ah byte inside a character", "\x1A\x01,\0"sv, "\x1A\x01\t\0"sv, 4, false},
      {"the other half 1Ah", "\0\x1A\x1A\x1A"sv, "\0\x1A\x1A\x1A"sv, 4, false},
      {"comma and quote bytes inside characters", ",\x01\"\x01\x01,\x01\""sv,
       ",\x01\"\x01\x01,\x01\""sv, 8, false},
      {"surrogate pair", "\x3D\xD8\x00\xDE,\0"sv, "\x3D\xD8\x00\xDE\t\0"sv, 6, false},
      {"odd length", "a\0,"sv, "a\0"sv, 2, false},
      {"one byte", ","sv, ""sv, 0, false},
      {"mark only", "\xFF\xFE"sv, "\xFF\xFE"sv, 2, false},
      {"empty", ""sv, ""sv, 0, false},
  };
  for (const auto& kernel : usable_kernels()) {
    for (const UnitOrder order : orders) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kernel.name) + ", " + std::string(name_of(order)) + ", " + c.name);
        const std::string source = in_order(c.source, order);
        const Outcome o = run_kernel(kernel, source, source.size(), order);
        EXPECT_EQ(o.output, in_order(c.output, order));
        EXPECT_EQ(o.result.taken, c.taken);
        EXPECT_EQ(o.result.stopped_at_1Ah, c.stopped);
        EXPECT_TRUE(o.guard_intact);
      }
    }
  }
}

TEST(UnitKernel, MatchesTheUnitRuleAtEveryShortLengthAndAlignment) {
  std::mt19937_64 rng(5);
  for (const auto& kernel : usable_kernels()) {
    for (const UnitOrder order : orders) {
      for (std::size_t length = 0; length <= 300; ++length) {
        for (std::size_t offset = 0; offset < 32; offset += 7) {
          const std::string padded = random_utf16_source(rng, length + offset, big(order));
          expect_units_as_reference(kernel, std::string_view(padded).substr(offset), order);
        }
      }
    }
  }
}

TEST(UnitKernel, MatchesTheUnitRuleOnLongRandomSources) {
  std::mt19937_64 rng(6);
  for (int round = 0; round < 200; ++round) {
    const UnitOrder order = orders[round % 2];
    const std::string source = random_utf16_source(
        rng, std::uniform_int_distribution<std::size_t>(0, 20000)(rng), big(order));
    for (const auto& kernel : usable_kernels()) expect_units_as_reference(kernel, source, order);
  }
}

// Whole steps of quotes, of commas and of neither, in every pattern of eight units.
TEST(UnitKernel, EveryPatternOfQuotesInEightUnits) {
  for (const UnitOrder order : orders) {
    std::string source;
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
      for (unsigned j = 0; j < 8; ++j) {
        source += in_order(std::string{(pattern >> j & 1) ? '"' : "ab,cd,ef"[j], '\x01'}, order);
        source += in_order(std::string{(pattern >> j & 1) ? '"' : "ab,cd,ef"[j], '\0'}, order);
      }
    }
    for (const auto& kernel : usable_kernels()) expect_units_as_reference(kernel, source, order);
  }
}

TEST(UnitKernel, ASmallerOutputOnlyLimitsWhatIsTakenToWholeUnits) {
  for (const UnitOrder order : orders) {
    const std::string source = testing::utf16_of(
        "a,\"b\",c,d\"e\"f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,0,1,2,3", big(order));
    for (const auto& kernel : usable_kernels()) {
      for (std::size_t room = 0; room <= source.size(); ++room) {
        const Outcome o = run_kernel(kernel, source, room, order);
        EXPECT_EQ(o.result.taken, room & ~std::size_t{1}) << kernel.name;
        EXPECT_EQ(o.output, converted_by_unit_rule(source.substr(0, o.result.taken), big(order)))
            << kernel.name;
        EXPECT_TRUE(o.guard_intact) << kernel.name << " with room " << room;
      }
    }
  }
}

// One quote, or one 001A unit behind a few quotes, at every place of a text of
// 300 units with commas, and none: each road through a step or a chunk.
TEST(UnitKernel, OneQuoteOrEndMarkAtEveryPlaceOrNone) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 7 == 3 ? ',' : static_cast<char>('a' + i % 26);
  std::string quoted = text;
  for (std::size_t at = 5; at < quoted.size(); at += 40) quoted[at] = '"';
  for (const UnitOrder order : orders) {
    const std::size_t low = big(order) ? 1 : 0;
    const std::string plain_units = testing::utf16_of(text, big(order)).substr(2);
    const std::string quoted_units = testing::utf16_of(quoted, big(order)).substr(2);
    for (const auto& kernel : usable_kernels()) {
      expect_units_as_reference(kernel, plain_units, order);
      for (std::size_t at = 0; at < text.size(); ++at) {
        for (const auto& [base, mark] :
             {std::pair{plain_units, '"'}, std::pair{quoted_units, '\x1A'}}) {
          std::string source = base;
          source[2 * at + low] = mark;
          expect_units_as_reference(kernel, source, order);
        }
      }
    }
  }
}

// The output in the input's own place, as a one-block conversion may do it.
TEST(UnitKernel, ConvertsInPlace) {
  std::mt19937_64 rng(7);
  for (const UnitOrder order : orders) {
    for (const std::size_t length : {0, 1, 2, 63, 64, 65, 255, 256, 257, 1000, 4097}) {
      const std::string source = random_utf16_source(rng, length, big(order));
      const std::string expected =
          converted_by_unit_rule(source.substr(0, length & ~std::size_t{1}), big(order));
      for (const auto& kernel : usable_kernels()) {
        std::vector<std::uint8_t> bytes(source.begin(), source.end());
        const KernelResult r = kernel.run_units(bytes, bytes, order);
        EXPECT_EQ(
            std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(r.written)),
            expected)
            << kernel.name << ", " << name_of(order) << ", " << length << " bytes";
      }
    }
  }
}

}  // namespace
}  // namespace tavrel
