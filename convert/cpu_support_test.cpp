// The kernels' CPU rule as a table of CPUID and XCR0 values: each feature bit,
// and the system's saved register states, taken away one at a time.
#include "convert/cpu_support.hpp"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

constexpr unsigned popcnt = 1u << 23, osxsave = 1u << 27, avx = 1u << 28;
constexpr unsigned avx2 = 1u << 5, bmi2 = 1u << 8, avx512f = 1u << 16, avx512bw = 1u << 30;
// Both bits sit in leaf 7's ECX, but support_from reads only bit 6, so a CPU with vbmi alone must
// not get the AVX-512 kernel.
constexpr unsigned vbmi = 1u << 1, vbmi2 = 1u << 6;
constexpr unsigned leaf1_all = popcnt | osxsave | avx;
constexpr unsigned leaf7_ebx_all = avx2 | bmi2 | avx512f | avx512bw;
// Rows clear one bit of 0xE6 at a time: 0xC6 lacks bit 5, the opmask state, and 0xE2 lacks bit 2,
// the upper YMM halves. 0xE2 & 0x06 leaves 0x02, so avx2 is refused, and avx512_vbmi2 with it
// because it requires avx2.
constexpr std::uint64_t xmm_ymm = 0x06, all_zmm = 0xE6;

TEST(CpuSupport, EachFeatureAndEachSavedStateCounts) {
  const struct {
    const char* name;
    // Filled by position, so the rows depend on the field order in CpuIds; swapping two of its
    // unsigned fields would still compile.
    CpuIds ids;
    CpuSupport expected;
  } cases[] = {
      {"everything", {7, leaf1_all, leaf7_ebx_all, vbmi2, all_zmm}, {true, true}},
      {"VBMI without VBMI2", {7, leaf1_all, leaf7_ebx_all, vbmi, all_zmm}, {true, false}},
      {"ZMM not saved", {7, leaf1_all, leaf7_ebx_all, vbmi2, xmm_ymm}, {true, false}},
      {"only the opmask state missing", {7, leaf1_all, leaf7_ebx_all, vbmi2, 0xC6}, {true, false}},
      {"YMM not saved", {7, leaf1_all, leaf7_ebx_all, vbmi2, 0xE2}, {false, false}},
      {"no XGETBV (OSXSAVE off)", {7, popcnt | avx, leaf7_ebx_all, vbmi2, all_zmm}, {false, false}},
      {"no POPCNT", {7, osxsave | avx, leaf7_ebx_all, vbmi2, all_zmm}, {false, false}},
      {"no AVX", {7, popcnt | osxsave, leaf7_ebx_all, vbmi2, all_zmm}, {false, false}},
      {"no AVX2", {7, leaf1_all, bmi2 | avx512f | avx512bw, vbmi2, all_zmm}, {false, false}},
      {"no BMI2", {7, leaf1_all, avx2 | avx512f | avx512bw, vbmi2, all_zmm}, {true, false}},
      {"no AVX-512 F", {7, leaf1_all, avx2 | bmi2 | avx512bw, vbmi2, all_zmm}, {true, false}},
      {"no AVX-512 BW", {7, leaf1_all, avx2 | bmi2 | avx512f, vbmi2, all_zmm}, {true, false}},
      {"no leaf 7", {6, leaf1_all, leaf7_ebx_all, vbmi2, all_zmm}, {false, false}},
      {"nothing", {}, {false, false}},
  };
  for (const auto& c : cases) {
    // Goes through support_from rather than cpu_support, so the outcome does not depend on the CPU
    // running the test.
    const CpuSupport got = support_from(c.ids);
    EXPECT_EQ(got.avx2, c.expected.avx2) << c.name;
    EXPECT_EQ(got.avx512_vbmi2, c.expected.avx512_vbmi2) << c.name;
  }
}

}  // namespace
}  // namespace tavrel
