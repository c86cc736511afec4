// The full name a file name takes when it is opened: drive letter and colon, the
// folders from the root, upper-case letters, every component in eight-plus-three
// form. Pure: no host call is made here; finding the file is the backend folder's job.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/endings/error_numbers.hpp"

namespace tavrel {

// The current drive where the host has no drives of its own.
inline constexpr char current_drive = 'C';
inline constexpr std::size_t longest_full_name = 129;
inline constexpr std::size_t base_length = 8;
inline constexpr std::size_t extension_length = 3;

// Only a to z change case in a name: other letters are letters of their own.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper_cased(std::string text);

// What separates components: a backslash, or a slash as the host writes it.
constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }
// Whether a name begins with a drive: a colon in the second place.
constexpr bool drive_typed(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

// A byte that no component may hold: below 32, or one of the refused bytes
// ("+,:;<=>[]| and the double quote), an asterisk or a question mark.
bool forbidden_in_name(char c);

// Whether a component, upper-cased, is one a typed name can become as it is:
// at most eight characters of base, then a dot and at most three of extension;
// no forbidden byte, no separator, no dot in front, no second dot. A closing
// space is padding in an eight-plus-three name, never part of it (and the
// field drops it from what is typed), so a name that ends in one is none.
bool is_eight_plus_three(std::string_view component);

// One piece of a path: the text between a separator (backslash or slash) and
// the next, with the separator before it.
struct PathPart {
  char separator;
  std::string_view text;
};
// The pieces of a path that starts with a separator, empty ones ("\\") kept;
// nothing for an empty path. Typed names, the host's current folders and full
// names are all split here.
std::vector<PathPart> path_parts(std::string_view path);

// Where a name starts that has no drive, or no folder from the root: the
// host's current drive, and each drive's current folder as the host keeps it.
// folder_of gives a drive's folder as its components, each after a "\"
// ("\WORK\SUB"; "" for the root), and is only asked where a name needs it.
// Without one every drive's current folder is its root.
struct CurrentFolders {
  char drive = current_drive;
  std::function<std::string(char drive)> folder_of;
};

// Why the name rules refuse a name. The open raises the rule's number and the
// hints say the rule, both from the one verdict below, so the two agree.
enum class NameRule {
  device_name,      // "LPT1:" and its kind                               -> 68
  host_folder,      // a current folder no typed name could give          -> 76
  refused_byte,     // below 32, "+,:;<=>[]| or the double quote, * or ?  -> 64
  above_root,       // ".." with no component left before it              -> 64
  leading_dot,      // a component that begins with a dot                 -> 64
  second_dot,       // a second dot typed in one component                -> 64
  dot_after_ninth,  // a dot typed after a ninth base character, which
                    // opened the extension with a dot of its own         -> 64
  too_long,         // a full name over 129 characters                    -> 64
};
ErrorNumber error_number_of(NameRule rule);

// The rule a name broke, and where: the byte at fault, or the component as it
// was given; the whole name for a device name or the length; nothing (0, 0)
// for the host's current folder, which was not given.
struct NameRefusal {
  NameRule rule;
  std::size_t at = 0;
  std::size_t length = 0;
  bool operator==(const NameRefusal&) const = default;
};

struct NameVerdict {
  std::string full;  // the full name, where the rules take the name
  std::optional<NameRefusal> refused;
};

// Builds the full name from left to right, and stops there as soon as it can:
//   1. a device name ("LPT1:" and its kind, any case)           -> 68
//   2. the drive letter, then the current folder where none was typed; each of
//      its components must already be in the form below (else     -> 76)
//   3. every byte after the drive against the forbidden bytes          -> 64
//   4. component by component, left to right, each upper-cased:
//        "." dropped; ".." dropping the component before it (none left -> 64);
//        any other component starting with a dot                       -> 64
//        eight-plus-three shape (a second dot                           -> 64)
//   5. the length of the finished full name (over 129                   -> 64)
// So a forbidden byte fails even in extension characters that would be dropped,
// and a name that only grows past 129 before a ".." takes it back is accepted.
NameVerdict name_verdict(std::string_view name, const CurrentFolders& current = {});

// The full name of the verdict, or its refusal raised with the rule's number.
std::string full_name(std::string_view name, const CurrentFolders& current = {});

}  // namespace tavrel
