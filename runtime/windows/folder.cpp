// Disk files through CreateFileW: opened first for their attributes only, to
// learn what they are and which file they are (file_calls.cpp reopens them with
// the access and sharing mode they are used with), and the current folders.
#include "runtime/host/host_files.hpp"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/names/host_name.hpp"
#include "runtime/windows/folder_entries.hpp"
#include "runtime/windows/folder_names.hpp"

namespace tavrel {
namespace {

// Attributes only, shared with everybody: such a handle conflicts with no
// other open of the file. Backup semantics let a folder open too, so that it
// is told apart (68) instead of refused as access denied.
constexpr DWORD query_access = FILE_READ_ATTRIBUTES;
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD query_flags = FILE_FLAG_BACKUP_SEMANTICS;

HANDLE open_query(const wchar_t* name, DWORD disposition) {
  return CreateFileW(name, query_access, share_all, nullptr, disposition,
                     query_flags | FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A full path the host gives, or nothing when it cannot.
std::optional<std::wstring> host_path(DWORD (*call)(const wchar_t*, wchar_t*, DWORD),
                                      const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(name, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size needed, its terminator included
  }
}

DWORD full_path(const wchar_t* name, wchar_t* into, DWORD size) {
  return GetFullPathNameW(name, size, into, nullptr);
}

DWORD short_path(const wchar_t* name, wchar_t* into, DWORD size) {
  return GetShortPathNameW(name, into, size);
}

// The process's current drive; C: where its current folder is on no drive (a
// network share named as \\SERVER\SHARE).
char current_drive_letter() {
  const auto here = host_path(full_path, L".");
  if (!here || here->size() < 2 || (*here)[1] != L':') return current_drive;
  const wchar_t letter = (*here)[0];
  if (letter >= L'a' && letter <= L'z') return static_cast<char>(letter - L'a' + 'A');
  if (letter >= L'A' && letter <= L'Z') return static_cast<char>(letter);
  return current_drive;
}

// A drive's current folder as Windows keeps it ("X:" resolves to it), in its
// short form where the file system has one. A folder the program cannot spell
// is not found.
std::string drive_folder(char drive) {
  const wchar_t drive_only[] = {static_cast<wchar_t>(drive), L':', L'\0'};
  auto path = host_path(full_path, drive_only);
  if (!path) raise_host_error(GetLastError(), FileStep::open_input);
  if (auto shorter = host_path(short_path, path->c_str())) path = std::move(shorter);
  const auto folder = windows::program_folder(
      std::u16string_view(reinterpret_cast<const char16_t*>(path->data()), path->size()));
  if (!folder) raise_error(path_not_found);
  return *folder;
}

// The existing file, or for output a new one; another program that creates
// the file in between only sends the loop round once more.
HostFile open_or_create(const wchar_t* name, FileMode mode) {
  HostFile file;
  for (;;) {
    file.fd = UniqueHandle(open_query(name, OPEN_EXISTING));
    if (file.fd) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND || mode == FileMode::sequential_input) {
      raise_host_error(error, opening_step(mode, false));
    }
    file.fd = UniqueHandle(open_query(name, CREATE_NEW));
    if (file.fd) {
      file.created = true;
      return file;
    }
    const DWORD create_error = GetLastError();
    if (create_error != ERROR_FILE_EXISTS && create_error != ERROR_ALREADY_EXISTS) {
      raise_host_error(create_error, FileStep::create_output);
    }
  }
}

}  // namespace

HostFile HostFolder::open(std::string_view full_name, FileMode mode) const {
  const auto wide = windows::wide_name(full_name);
  if (!wide) raise_error(device_unavailable);  // the root folder itself
  // Asked before any open, since opening a device that is not there (a printer
  // port, a console the process lacks) fails with some other error.
  if (windows::names_device(reinterpret_cast<const wchar_t*>(wide->c_str()))) {
    raise_error(device_unavailable);
  }
  const std::u16string long_names = windows::with_long_names(*wide);
  const auto* name = reinterpret_cast<const wchar_t*>(long_names.c_str());
  HostFile file = open_or_create(name, mode);
  const FileStep step = opening_step(mode, file.created);

  // What the name did not give away: a pipe, a device reached by a link.
  if (GetFileType(file.fd.get()) != FILE_TYPE_DISK) raise_error(device_unavailable);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.fd.get(), &info)) raise_host_error(GetLastError(), step);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) raise_error(device_unavailable);
  file.identity = {info.dwVolumeSerialNumber,
                   (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  file.read_only = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  return file;
}

std::string HostFolder::host_path(std::string_view full_name) const {
  return host_spelling(full_name);
}

std::vector<FolderEntry> HostFolder::entries() const {
  return windows::entries_of(u"", windows::DeviceMarks::made);
}

CurrentFolders HostFolder::current_folders() const {
  return {current_drive_letter(), drive_folder};
}

}  // namespace tavrel
