// Full names, built exactly as a name is read: left to right, one component at a
// time. The tables of device names and forbidden bytes are written once, here.
#include "runtime/full_name.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "runtime/ending.hpp"
#include "runtime/error_numbers.hpp"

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

bool forbidden_or_separator(char c) { return forbidden_in_name(c) || is_separator(c); }

bool names_device(std::string_view name) {
  if (name.size() <= device_colon_at || name[device_colon_at] != ':') return false;
  const std::string first = upper_cased(std::string(name.substr(0, device_colon_at)));
  return std::find(device_names.begin(), device_names.end(), first) != device_names.end();
}

char checked(char c) {
  if (forbidden_in_name(c)) raise_error(bad_file_name);
  return upper(c);
}

// The components of text that starts with a separator, each byte checked and
// upper-cased on the way.
std::vector<Component> components_of(std::string_view path) {
  std::vector<Component> parts;
  for (const PathPart& part : path_parts(path)) {
    Component component{part.separator, {}};
    for (char c : part.text) component.text += checked(c);
    parts.push_back(std::move(component));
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

// A component of the host's current folder is taken as it is, so it must
// already be one that a typed name could give; a folder the program cannot
// name is not found.
Component from_host(std::string_view text) {
  std::string component = upper_cased(std::string(text));
  if (!is_eight_plus_three(component)) raise_error(path_not_found);
  return {'\\', std::move(component)};
}

std::vector<Component> current_folder(const CurrentFolders& current, char drive) {
  std::vector<Component> kept;
  if (!current.folder_of) return kept;
  const std::string folder = current.folder_of(drive);
  for (const PathPart& part : path_parts(folder)) kept.push_back(from_host(part.text));
  return kept;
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

std::string upper_cased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upper);
  return text;
}

bool forbidden_in_name(char c) {
  return static_cast<unsigned char>(c) < 32 || forbidden_bytes.find(c) != std::string_view::npos;
}

bool is_eight_plus_three(std::string_view component) {
  if (component.empty() || component.front() == '.' || component.back() == ' ') return false;
  if (std::any_of(component.begin(), component.end(), forbidden_or_separator)) return false;
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return component.size() <= base_length;
  const std::string_view extension = component.substr(dot + 1);
  return dot <= base_length && extension.size() <= extension_length &&
         extension.find('.') == std::string_view::npos;
}

std::vector<PathPart> path_parts(std::string_view path) {
  std::vector<PathPart> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !is_separator(path[at])) continue;
    if (at > 0) parts.push_back({path[start], path.substr(start + 1, at - start - 1)});
    start = at;
  }
  return parts;
}

std::string full_name(std::string_view name, const CurrentFolders& current) {
  if (names_device(name)) raise_error(device_unavailable);

  const bool drive_typed = name.size() >= 2 && name[1] == ':';
  const char drive = drive_typed ? checked(name[0]) : current.drive;
  std::string result{drive, ':'};
  if (drive_typed) name.remove_prefix(2);

  // Where no folder from the root was typed, the current folder goes in front,
  // and a separator after it.
  std::vector<Component> kept;
  std::string path;
  if (name.empty() || !is_separator(name.front())) {
    kept = current_folder(current, drive);
    path += '\\';
  }
  path.append(name);
  auto parts = components_of(path);
  const char root_separator = parts.front().separator;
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
