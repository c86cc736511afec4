// Full names to the host's wide-character names.
#include "runtime/windows/folder_names.hpp"

#include <cstdint>

#include "runtime/names/full_name.hpp"
#include "runtime/text/cp437.hpp"
#include "runtime/text/utf8.hpp"

namespace tavrel::windows {

std::optional<std::u16string> wide_name(std::string_view full_name) {
  if (full_name.size() < 2) return std::nullopt;
  std::u16string wide{static_cast<char16_t>(full_name[0]), u':'};
  for (const PathPart& part : path_parts(full_name.substr(2))) {
    if (part.text.empty()) continue;  // "\\\\" names nothing on the host
    wide += u'\\';
    for (const char c : part.text) {
      const auto byte = static_cast<std::uint8_t>(c);
      // Every code page 437 character lies in the basic plane: one UTF-16 unit.
      wide +=
          byte < 0x80 ? static_cast<char16_t>(byte) : static_cast<char16_t>(cp437_to_unicode(byte));
    }
  }
  if (wide.size() == 2) return std::nullopt;
  return wide;
}

std::optional<std::string> cp437_of(std::u16string_view host_text) {
  std::string text;
  for (const char16_t c : host_text) {
    const auto byte = unicode_to_cp437(c);
    if (!byte) return std::nullopt;
    text += static_cast<char>(*byte);
  }
  return text;
}

std::optional<std::string> program_folder(std::u16string_view host_path) {
  if (host_path.size() < 3 || host_path[1] != u':' || host_path[2] != u'\\') return std::nullopt;
  host_path.remove_prefix(2);
  while (!host_path.empty() && host_path.back() == u'\\') host_path.remove_suffix(1);
  return cp437_of(host_path);
}

std::u16string utf16_of(std::string_view utf8) {
  constexpr char16_t replacement = 0xFFFD;
  std::u16string units;
  units.reserve(utf8.size());
  for (const Utf8Step& step : utf8_steps(utf8)) {
    const char32_t ch = step.read.ch;
    if (!step.is_character()) {
      units += replacement;
    } else if (ch > 0xFFFF) {
      const char32_t above = ch - 0x10000;
      units += static_cast<char16_t>(0xD800 + (above >> 10));
      units += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
    } else {
      units += static_cast<char16_t>(ch);
    }
  }
  return units;
}

std::u16string with_long_names(const std::u16string& full_name, const ListFolder& list) {
  // "X:" stays; each component after it is looked for in the folder before it.
  if (full_name.size() < 3) return full_name;
  std::u16string resolved = full_name.substr(0, 2);
  std::size_t at = 3;
  while (at <= full_name.size()) {
    std::size_t end = full_name.find(u'\\', at);
    if (end == std::u16string::npos) end = full_name.size();
    const std::u16string component = full_name.substr(at, end - at);
    // The component came from a full name: each of its characters is a code
    // page 437 byte's.
    const auto cp437 = cp437_of(component);
    const auto host_name = cp437 ? find_host_name(list(resolved), *cp437) : std::nullopt;
    resolved += u"\\" + (host_name ? utf16_of(*host_name) : component);
    at = end + 1;
  }
  return resolved;
}

}  // namespace tavrel::windows
