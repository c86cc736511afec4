// Full names, built exactly as a name is read: left to right, one component at a
// time. The tables of device names and forbidden bytes are written once, here.
#include "runtime/full_name.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "runtime/fatal.hpp"

namespace tavrel {
namespace {

// Four letters and a colon in the fifth place name a device; none is supported.
constexpr std::array<std::string_view, 9> device_names{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::size_t device_colon_at = 4;

// Bytes no name may hold, besides those below 32 (the drive's colon aside).
constexpr std::string_view forbidden_bytes = "\"+,:;<=>[]|*?";

// One component with the separator typed before it, which the full name keeps.
struct Component {
  char separator;
  std::string text;
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool names_device(std::string_view name) {
  if (name.size() <= device_colon_at || name[device_colon_at] != ':') return false;
  std::string first(name.substr(0, device_colon_at));
  std::transform(first.begin(), first.end(), first.begin(), upper);
  return std::find(device_names.begin(), device_names.end(), first) != device_names.end();
}

char checked(char c) {
  if (forbidden_in_name(c)) raise_error(bad_file_name);
  return upper(c);
}

// Where no folder was typed after the drive, the current folder goes in front:
// "\", its path from the root and a closing "\". Every drive's current folder is
// its root, so that is a lone "\".
constexpr std::string_view current_folder_prefix = "\\";

std::string with_folder(std::string_view rest) {
  std::string path;
  if (rest.empty() || !is_separator(rest.front())) path = current_folder_prefix;
  path.append(rest);
  return path;
}

// Splits text that starts with a separator into its components, each byte checked
// and upper-cased on the way.
std::vector<Component> components_of(std::string_view path) {
  std::vector<Component> parts;
  for (char c : path) {
    if (is_separator(c)) {
      parts.push_back({c, {}});
    } else {
      parts.back().text += checked(c);
    }
  }
  return parts;
}

// Eight characters of base, then the extension. A ninth base character gets a
// dot in front of it, so that it opens the extension; a dot typed after that is
// a second dot. Extension characters past the third are dropped.
std::string eight_plus_three(std::string_view text) {
  std::string shaped;
  std::size_t base = 0;
  std::size_t extension = 0;
  bool in_extension = false;
  for (char c : text) {
    if (c == '.') {
      if (in_extension) raise_error(bad_file_name);
      in_extension = true;
      shaped += c;
    } else if (!in_extension && base < base_length) {
      shaped += c;
      ++base;
    } else {
      if (!in_extension) {
        shaped += '.';
        in_extension = true;
      }
      if (extension < extension_length) shaped += c;
      ++extension;
    }
  }
  return shaped;
}

void add_component(std::vector<Component>& kept, Component& part) {
  if (part.text == ".") return;
  if (part.text == "..") {
    if (kept.empty()) raise_error(bad_file_name);
    kept.pop_back();
    return;
  }
  if (!part.text.empty() && part.text.front() == '.') raise_error(bad_file_name);
  part.text = eight_plus_three(part.text);
  kept.push_back(std::move(part));
}

}  // namespace

bool forbidden_in_name(char c) {
  return static_cast<unsigned char>(c) < 32 || forbidden_bytes.find(c) != std::string_view::npos;
}

std::string full_name(std::string_view name) {
  if (names_device(name)) raise_error(device_unavailable);

  const bool drive_typed = name.size() >= 2 && name[1] == ':';
  std::string result{drive_typed ? checked(name[0]) : current_drive, ':'};
  if (drive_typed) name.remove_prefix(2);

  auto parts = components_of(with_folder(name));
  const char root_separator = parts.front().separator;
  std::vector<Component> kept;
  for (auto& part : parts) add_component(kept, part);
  // "." and ".." can take every component away; the root's separator stays.
  if (kept.empty()) result += root_separator;
  for (const auto& part : kept) {
    result += part.separator;
    result += part.text;
  }
  if (result.size() > longest_full_name) raise_error(bad_file_name);
  return result;
}

}  // namespace tavrel
