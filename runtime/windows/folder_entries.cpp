// A folder's entries as Windows lists them, with the short names the volume
// keeps, and the computed aliases that stand in where the volume keeps none.
#include "runtime/windows/folder_entries.hpp"

#include <windows.h>

#include <memory>
#include <string_view>

#include "runtime/names/short_names.hpp"
#include "runtime/windows/folder_names.hpp"

namespace tavrel::windows {
namespace {

std::string utf8_of(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

struct CloseFind {
  void operator()(HANDLE find) const { FindClose(find); }
};

const wchar_t* as_wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string_view as_text(const wchar_t* wide) { return reinterpret_cast<const char16_t*>(wide); }

}  // namespace

std::vector<FolderEntry> entries_of(const std::u16string& folder, DeviceMarks marks) {
  std::vector<FolderEntry> entries;
  const std::u16string pattern = folder.empty() ? u"*" : folder + u"\\*";
  WIN32_FIND_DATAW found{};
  HANDLE first = FindFirstFileW(as_wide(pattern), &found);
  if (first == INVALID_HANDLE_VALUE) return entries;
  std::unique_ptr<void, CloseFind> find(first);
  do {
    const std::string name = utf8_of(found.cFileName);
    if (name.empty() || name == "." || name == "..") continue;
    FolderEntry entry{name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
    // The volume's short name, where it keeps one for a long name.
    entry.volume_alias = cp437_of(as_text(found.cAlternateFileName)).value_or("");
    // Typed or reached through its short name, such a name opens the device.
    entry.opens_as_device =
        marks == DeviceMarks::made &&
        (names_device(found.cFileName) ||
         (found.cAlternateFileName[0] && names_device(found.cAlternateFileName)));
    entries.push_back(std::move(entry));
  } while (FindNextFileW(first, &found));
  return entries;
}

// Its full path is then \\.\NAME.
bool names_device(const wchar_t* name) {
  constexpr std::wstring_view device_prefix = L"\\\\.\\";
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(name, MAX_PATH, full, nullptr);
  return length >= device_prefix.size() && length < MAX_PATH &&
         std::wstring_view(full, length).starts_with(device_prefix);
}

std::u16string with_long_names(const std::u16string& full_name) {
  return with_long_names(full_name, [](const std::u16string& folder) {
    return entries_of(folder, DeviceMarks::left_out);
  });
}

}  // namespace tavrel::windows
