// Text from outside (host names, typed names, TERM) as it is printed: escaped
// where it could drive the terminal or pass for something else.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// A byte that is no UTF-8 character, a control byte or a backslash is shown
// as an escape (\x1b, \\); every other character as it is.
std::string shown(std::string_view host_text);

}  // namespace tavrel
