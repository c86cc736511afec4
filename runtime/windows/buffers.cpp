// The file table's buffers, all from the free store: large pages on Windows
// need a privilege that a console program is not given.
#include <new>

#include "runtime/host/host_files.hpp"

namespace tavrel {

// The deleter takes the pointer as the buffer holds it.
// NOLINTNEXTLINE(readability-non-const-parameter)
void BufferRelease::operator()(std::uint8_t* bytes) const { delete[] bytes; }

BlockBuffer new_block_buffer(std::size_t size, bool) {
  return BlockBuffer(new (std::nothrow) std::uint8_t[size]);
}

}  // namespace tavrel
