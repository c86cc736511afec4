// Closing a handle, now with its error or quietly with GetLastError kept.
#include "runtime/windows/handle.hpp"

#include <windows.h>

#include <utility>

namespace tavrel {

UniqueHandle::UniqueHandle(void* handle) : handle_(handle ? handle : invalid()) {}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
  if (this != &other) {
    reset();
    handle_ = std::exchange(other.handle_, invalid());
  }
  return *this;
}

std::uint32_t UniqueHandle::close() {
  void* const handle = std::exchange(handle_, invalid());
  if (handle == invalid()) return 0;
  return CloseHandle(handle) ? 0 : GetLastError();
}

void UniqueHandle::reset() {
  const DWORD saved_error = GetLastError();
  close();
  SetLastError(saved_error);
}

}  // namespace tavrel
