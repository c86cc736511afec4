// The move-only owner of one handle.
#pragma once

#include <cstdint>
#include <utility>

namespace tavrel {

// Owns one handle: moves, never copies, and closes it quietly when dropped.
// Kept as void* (what HANDLE is) so that users need no <windows.h>.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(void* handle);
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept;
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != invalid(); }
  // Closes now and gives the close's system error (0 when it went well).
  std::uint32_t close();
  void reset();

 private:
  // INVALID_HANDLE_VALUE, which is what CreateFileW gives on failure: a number
  // the system defines as a pointer, so the cast is the definition itself.
  static void* invalid() {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
  }
  void* handle_ = invalid();
};

}  // namespace tavrel
