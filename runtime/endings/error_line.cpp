// Lines on standard error, each after the program's name.
#include "runtime/endings/error_line.hpp"

#include <algorithm>

#include "runtime/text/inert_text.hpp"

namespace tavrel {

std::string error_line(std::string_view text) {
  std::string flat(text);
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  return said_line(inert_text(flat));
}

std::string said_line(std::string_view safe_text) {
  std::string line(program_name);
  line += safe_text;
  line += '\n';
  return line;
}

}  // namespace tavrel
