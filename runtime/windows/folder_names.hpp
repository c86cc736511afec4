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

// Host text as code page 437 bytes, each character its byte; nothing when it
// has a character code page 437 lacks.
std::optional<std::string> cp437_of(std::u16string_view host_text);

// A host folder's path ("Y:\SUB\DIR", "Y:\") as a current folder's components
// ("\SUB\DIR", ""), each character as its code page 437 byte. Nothing when it
// is not a drive's folder or has a character code page 437 lacks.
std::optional<std::string> program_folder(std::u16string_view host_path);

}  // namespace tavrel::windows
