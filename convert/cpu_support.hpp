// What the CPU and the operating system together let the kernels use: an
// instruction set counts only where the CPU has it (CPUID) and the system saves
// its registers on a thread switch (XGETBV), on every host alike.
#pragma once

namespace tavrel {

struct CpuSupport {
  bool avx2 = false;          // with POPCNT
  bool avx512_vbmi2 = false;  // with AVX-512 F and BW, BMI2 and POPCNT
};

// Asked once; the answer does not change while the program runs.
const CpuSupport& cpu_support();

}  // namespace tavrel
