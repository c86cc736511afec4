// Full names to the host's wide-character names.
#include "runtime/windows/folder_names.hpp"

#include <cstdint>

#include "runtime/cp437.hpp"
#include "runtime/full_name.hpp"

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

}  // namespace tavrel::windows
