// What the CPU and the operating system together let the kernels use: an
// instruction set counts only where the CPU has it (CPUID) and the system saves
// its registers on a thread switch (XGETBV), on every host alike.
#pragma once

#include <cstdint>

namespace tavrel {

struct CpuSupport {
  bool avx2 = false;          // with POPCNT
  bool avx512_vbmi2 = false;  // with AVX-512 F and BW, BMI2 and POPCNT
};

// What CPUID and XGETBV say, as they say it.
struct CpuIds {
  unsigned max_leaf = 0;   // the highest basic leaf (leaf 0's EAX)
  unsigned leaf1_ecx = 0;  // POPCNT 23, OSXSAVE 27, AVX 28
  unsigned leaf7_ebx = 0;  // AVX2 5, BMI2 8, AVX-512 F 16, AVX-512 BW 30
  unsigned leaf7_ecx = 0;  // AVX-512 VBMI 1, VBMI2 6
  std::uint64_t xcr0 = 0;  // the register states the system saves; read only with OSXSAVE
};

// The rule itself: what those values let the kernels use.
CpuSupport support_from(const CpuIds& ids);

// Asked once; the answer does not change while the program runs.
const CpuSupport& cpu_support();

}  // namespace tavrel
