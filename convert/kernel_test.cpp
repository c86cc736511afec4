// Every kernel this machine can run against the one-byte-at-a-time rule, on
// random sources of every short length and alignment and on longer ones.
#include "convert/kernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/reference_conversion.hpp"

namespace tavrel {
namespace {

using testing::converted_by_reference;
using testing::random_source;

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

// The output span is exactly as long as asked, with guard bytes behind it.
Outcome run_kernel(const KernelChoice& kernel, std::string_view source, std::size_t room) {
  std::vector<std::uint8_t> out(room + guard_length, guard_byte);
  Outcome o;
  o.result = kernel.run(bytes_of(source), std::span(out).first(room));
  o.output.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(o.result.written));
  o.guard_intact = std::all_of(out.begin() + static_cast<std::ptrdiff_t>(room), out.end(),
                               [](std::uint8_t b) { return b == guard_byte; });
  return o;
}

void expect_as_reference(const KernelChoice& kernel, std::string_view source) {
  const std::string expected = converted_by_reference(source);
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
      EXPECT_EQ(o.output, converted_by_reference(source.substr(0, room))) << kernel.name;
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
        const std::string expected = converted_by_reference(source);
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
