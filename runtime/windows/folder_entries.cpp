// A folder's entries as Windows lists them, with the short names the volume
// keeps, and the computed aliases that stand in where the volume keeps none.
#include "runtime/windows/folder_entries.hpp"

#include <windows.h>

#include <memory>

#include "runtime/short_names.hpp"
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

std::u16string wide_of(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.pop_back();
  return {wide.begin(), wide.end()};
}

struct CloseFind {
  void operator()(HANDLE find) const { FindClose(find); }
};

const wchar_t* as_wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string_view as_text(const wchar_t* wide) { return reinterpret_cast<const char16_t*>(wide); }

}  // namespace

std::vector<FolderEntry> entries_of(const std::u16string& folder) {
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
    entries.push_back(std::move(entry));
  } while (FindNextFileW(first, &found));
  return entries;
}

std::u16string with_long_names(const std::u16string& full_name) {
  // "X:" stays; each component after it is looked at in the folder before it.
  if (full_name.size() < 3) return full_name;
  std::u16string resolved = full_name.substr(0, 2);
  std::size_t at = 3;
  while (at <= full_name.size()) {
    std::size_t end = full_name.find(u'\\', at);
    if (end == std::u16string::npos) end = full_name.size();
    const std::u16string component = full_name.substr(at, end - at);
    const std::u16string here = resolved + u"\\" + component;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(as_wide(here), &found);
    if (find != INVALID_HANDLE_VALUE) {
      // The host reaches it by its own name or its short name: it stays.
      FindClose(find);
      resolved = here;
    } else {
      // The component came from a full name: each of its characters is a code
      // page 437 byte's.
      const auto cp437 = cp437_of(component);
      const auto host_name = cp437 ? find_host_name(entries_of(resolved), *cp437) : std::nullopt;
      resolved += u"\\" + (host_name ? wide_of(*host_name) : component);
    }
    at = end + 1;
  }
  return resolved;
}

}  // namespace tavrel::windows
