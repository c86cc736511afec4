// A full name as the wide-character file calls take it, and host text both
// ways. Pure, without <windows.h>, so that it is tested on every host; the
// folders are listed through a seam.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/names/short_names.hpp"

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

// UTF-8 as UTF-16, for the wide-character calls and the console's wide output.
// A byte that begins no character becomes U+FFFD; a character past U+FFFF
// takes two units.
std::u16string utf16_of(std::string_view utf8);

// A folder's entries as the host lists them ("X:" is the drive's root), each
// with the short name the volume keeps for it, if any.
using ListFolder = std::function<std::vector<FolderEntry>(const std::u16string& folder)>;

// A wide full name ("X:\A\B") with each component put as the host name that
// the 8.3 rule picks among its folder's entries: its own spelling, another case
// of it, the volume's short name, or the computed alias where the volume keeps
// none. It is the rule the --names listing shows, so the entry listed as
// reached is the one opened. A component no entry answers to stays as typed.
std::u16string with_long_names(const std::u16string& full_name, const ListFolder& list);

}  // namespace tavrel::windows
