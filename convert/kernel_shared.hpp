// What the kernel versions share inside the library: each one only translates a
// run that is known to hold no 1Ah; kernel.cpp finds the end mark for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/kernel.hpp"

namespace tavrel::kernel_shared {

// Each translates n bytes from in to out (room for n bytes) and returns how many
// it wrote.
std::size_t translate_scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t translate_portable(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

// How far a translation that looks for the end mark itself got: it stops in
// front of the first stretch that holds one, or that is too short for it.
struct Stretch {
  std::size_t taken = 0;
  std::size_t written = 0;
};

// Translates from the start of in[0, n) with the search for 1Ah folded into
// the same pass, leaving the rest to the frame.
Stretch translate_avx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

// Whether this build has an AVX2 translation at all (it is x86 code).
bool avx2_built();

// The whole kernel in one pass, the end mark and the last few bytes included.
KernelResult translate_avx512(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

// Whether this build has the AVX-512 VBMI2 translation (x86-64 code).
bool avx512_built();

// The UTF-16 versions, in kernel_utf16*.cpp. Each translation takes n bytes of
// whole units (n even) that hold no 001A, as the byte ones do.

// The units that matter as a 16-bit load on this machine reads them from a
// source in the given order.
struct UnitValues {
  std::uint16_t comma;
  std::uint16_t tab;
  std::uint16_t quote;
  std::uint16_t mark;
};
UnitValues unit_values(UnitOrder order);

std::size_t translate_units_scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   UnitOrder order);
std::size_t translate_units_portable(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                     UnitOrder order);
Stretch translate_units_avx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                             UnitOrder order);
KernelResult translate_units_avx512(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                    UnitOrder order);

// The kernels over them, for the list in kernel.cpp.
KernelResult convert_units_portable(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                    UnitOrder order);
KernelResult convert_units_avx2(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                UnitOrder order);
KernelResult convert_units_avx512(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                  UnitOrder order);

}  // namespace tavrel::kernel_shared
