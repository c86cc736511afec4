// CPUID and XGETBV read directly rather than through the compiler's runtime, so
// that the one rule for the operating system's part holds on every host.
#include "convert/cpu_support.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdint>

namespace tavrel {
namespace {

#if defined(__x86_64__) || defined(__i386__)

struct Registers {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

bool bit(unsigned reg, unsigned n) { return (reg >> n & 1) != 0; }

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

constexpr std::uint64_t sse_avx_states = 0x06;        // XMM and the upper YMM halves
constexpr std::uint64_t avx512_states = 0xE0 | 0x06;  // plus the masks and all of ZMM

CpuSupport ask_cpu() {
  CpuSupport s;
  if (__get_cpuid_max(0, nullptr) < 7) return s;
  const Registers leaf1 = cpuid(1, 0);
  const bool popcnt = bit(leaf1.ecx, 23);
  const bool osxsave = bit(leaf1.ecx, 27);
  if (!osxsave || !popcnt) return s;
  const std::uint64_t states = saved_states();
  const Registers leaf7 = cpuid(7, 0);
  s.avx2 = (states & sse_avx_states) == sse_avx_states && bit(leaf1.ecx, 28) && bit(leaf7.ebx, 5);
  const bool avx512 = bit(leaf7.ebx, 16) && bit(leaf7.ebx, 30);  // F and BW
  s.avx512_vbmi2 = s.avx2 && (states & avx512_states) == avx512_states && avx512 &&
                   bit(leaf7.ebx, 8) && bit(leaf7.ecx, 6);  // BMI2 and VBMI2
  return s;
}

#else

CpuSupport ask_cpu() { return {}; }

#endif

}  // namespace

const CpuSupport& cpu_support() {
  static const CpuSupport support = ask_cpu();
  return support;
}

}  // namespace tavrel
