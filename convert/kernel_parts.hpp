// What the kernel versions share inside the library: each one only translates a
// run that is known to hold no 1Ah; kernel.cpp finds the end mark for all of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel::kernel_parts {

// Each translates n bytes from in to out (room for n bytes) and returns how many
// it wrote.
std::size_t translate_scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t translate_portable(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t translate_avx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

// Whether this build has an AVX2 translation at all (it is x86 code).
bool avx2_built();

}  // namespace tavrel::kernel_parts
