// A full name as the wide-character file calls take it. Pure, without
// <windows.h>, so that it is tested on every host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrel::windows {

// "C:\WORK\DATA.CSV" as UTF-16 for CreateFileW: bytes above 7Fh become their
// code page 437 characters, "/" becomes "\", and empty components (from "\\")
// are left out, as they name nothing on the host. Nothing when no component is
// left: the drive's root folder itself is no file.
std::optional<std::u16string> wide_name(std::string_view full_name);

}  // namespace tavrel::windows
