// How a full name's component is spelled on the host: code page 437 inside the
// program, UTF-8 outside it. Pure: no host call is made here.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// Bytes up to 7Fh stay as they are; each byte above becomes the UTF-8 of its code
// page 437 character, so 82h is "é" and 90h "É". Every result is valid UTF-8, and
// different components always give different host names.
std::string host_spelling(std::string_view component);

}  // namespace tavrel
