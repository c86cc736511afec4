// The calls on an open disk file: the sharing mode taken, reads, writes, the
// cut and the length, each giving back GetLastError's code.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "runtime/host/host_files.hpp"

namespace tavrel {

HostError lock_file(const HostFolder&, HostHandle& fd, FileMode mode) {
  const bool input = mode == FileMode::sequential_input;
  HANDLE taken = ReOpenFile(fd.get(), input ? GENERIC_READ : GENERIC_WRITE,
                            input ? FILE_SHARE_READ : 0, FILE_FLAG_SEQUENTIAL_SCAN);
  if (taken == INVALID_HANDLE_VALUE) return GetLastError();
  fd = UniqueHandle(taken);
  return 0;
}

ReadResult read_some(const HostFolder&, const HostHandle& fd, std::span<std::uint8_t> into) {
  const auto asked =
      static_cast<DWORD>(std::min<std::size_t>(into.size(), std::numeric_limits<DWORD>::max()));
  DWORD got = 0;
  if (!ReadFile(fd.get(), into.data(), asked, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, error};
  }
  return {got, 0};
}

HostError write_all(const HostFolder&, const HostHandle& fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto asked =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD put = 0;
    if (!WriteFile(fd.get(), bytes.data(), asked, &put, nullptr)) return GetLastError();
    if (put == 0) return ERROR_DISK_FULL;
    bytes = bytes.subspan(put);
  }
  return 0;
}

HostError cut_to_zero(const HostFolder&, const HostHandle& fd) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(fd.get(), &size) && size.QuadPart == 0) return 0;
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(fd.get(), start, nullptr, FILE_BEGIN)) return GetLastError();
  if (!SetEndOfFile(fd.get())) return GetLastError();
  return 0;
}

LengthResult length_of(const HostFolder&, const HostHandle& fd) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(fd.get(), &size)) return {0, GetLastError()};
  return {size.QuadPart, 0};
}

HostError close_file(const HostFolder&, HostHandle& fd) { return fd.close(); }

// Outputs are written in line: the overlapped writer once slept in std::atomic
// wait, whose fallback in this cross compiler's libstdc++ could miss a wake-up
// and hang a conversion under Wine. It waits on a condition variable now, but
// overlapped writes have not been timed nor run long under Windows.
bool writer_thread_can_overlap(const HostFolder&) { return false; }

void advise_sequential(const HostFolder&, const HostHandle&) {}

}  // namespace tavrel
