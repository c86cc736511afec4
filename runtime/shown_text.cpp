#include "runtime/shown_text.hpp"

#include <cstdint>

#include "runtime/utf8.hpp"

namespace tavrel {

// Host names come from outside: a byte that is no UTF-8 character, a control
// byte or a backslash is shown as an escape, so that a name can neither drive
// the terminal nor pass for another.
std::string shown(std::string_view host_text) {
  std::string text;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(host_text.data());
  for (std::size_t at = 0; at < host_text.size();) {
    const Utf8Char read = read_utf8({bytes + at, host_text.size() - at});
    const bool control = read.read == Utf8Read::character &&
                         (read.ch < 0x20 || read.ch == 0x7F || (read.ch >= 0x80 && read.ch < 0xA0));
    if (read.read != Utf8Read::character || control || read.ch == '\\') {
      constexpr std::string_view hex = "0123456789abcdef";
      text += bytes[at] == '\\' ? std::string("\\\\")
                                : std::string{'\\', 'x', hex[bytes[at] >> 4], hex[bytes[at] & 0xF]};
      ++at;
      continue;
    }
    text.append(host_text.substr(at, read.length));
    at += read.length;
  }
  return text;
}

}  // namespace tavrel
