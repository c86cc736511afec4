// Whether the character type the program's locale has now is UTF-8: the one
// test for it, asked after LC_CTYPE has been taken from the environment.
#pragma once

#include <langinfo.h>

#include <cstring>

namespace tavrel {

inline bool locale_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace tavrel
