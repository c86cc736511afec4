// CPUID and XGETBV read directly rather than through the compiler's runtime, so
// that the one rule for the operating system's part holds on every host.
#include "convert/cpu_support.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tavrel {
namespace {

bool bit(unsigned reg, unsigned n) { return (reg >> n & 1) != 0; }

constexpr std::uint64_t sse_avx_states = 0x06;        // XMM and the upper YMM halves
constexpr std::uint64_t avx512_states = 0xE0 | 0x06;  // plus the masks and all of ZMM

#if defined(__x86_64__) || defined(__i386__)

struct Registers {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Registers cpuid(unsigned leaf, unsigned subleaf) {
  Registers r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// Which register states the system saves (XCR0). Only asked where CPUID says
// the system has turned XGETBV on, else the instruction faults.
std::uint64_t saved_states() {
  unsigned low = 0;
  unsigned high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return std::uint64_t{high} << 32 | low;
}

CpuIds read_cpu() {
  CpuIds ids;
  ids.max_leaf = __get_cpuid_max(0, nullptr);
  if (ids.max_leaf < 7) return ids;
  ids.leaf1_ecx = cpuid(1, 0).ecx;
  const Registers leaf7 = cpuid(7, 0);
  ids.leaf7_ebx = leaf7.ebx;
  ids.leaf7_ecx = leaf7.ecx;
  if (bit(ids.leaf1_ecx, 27)) ids.xcr0 = saved_states();
  return ids;
}

#else

CpuIds read_cpu() { return {}; }

#endif

}  // namespace

CpuSupport support_from(const CpuIds& ids) {
  CpuSupport s;
  if (ids.max_leaf < 7) return s;
  const bool popcnt = bit(ids.leaf1_ecx, 23);
  const bool osxsave = bit(ids.leaf1_ecx, 27);
  if (!osxsave || !popcnt) return s;
  s.avx2 = (ids.xcr0 & sse_avx_states) == sse_avx_states && bit(ids.leaf1_ecx, 28) &&
           bit(ids.leaf7_ebx, 5);
  const bool avx512 = bit(ids.leaf7_ebx, 16) && bit(ids.leaf7_ebx, 30);  // F and BW
  s.avx512_vbmi2 = s.avx2 && (ids.xcr0 & avx512_states) == avx512_states && avx512 &&
                   bit(ids.leaf7_ebx, 8) && bit(ids.leaf7_ecx, 6);  // BMI2 and VBMI2
  return s;
}

const CpuSupport& cpu_support() {
  static const CpuSupport support = support_from(read_cpu());
  return support;
}

}  // namespace tavrel
