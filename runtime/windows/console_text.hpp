// Text for the standard streams on Windows: the line ends Windows programs
// read. Pure, without <windows.h>, so that it is tested on every host.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::windows {

// Lines end with CR LF, as Windows programs read them: a LF without its CR gets
// one. A CR LF that is already there stays as it is.
std::string with_crlf(std::string_view text);

}  // namespace tavrel::windows
