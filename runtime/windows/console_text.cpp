// Line ends for the standard streams on Windows.
#include "runtime/windows/console_text.hpp"

namespace tavrel::windows {

std::string with_crlf(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A LF at 0 has no byte before it to look at.
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) lines += '\r';
    lines += text[at];
  }
  return lines;
}

}  // namespace tavrel::windows
