// Full names, built exactly as a name is read: left to right, one component at a
// time. The tables of device names and forbidden bytes are written once, here.
#include "runtime/names/full_name.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"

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

// The separator is the header's, so that the hints and the aliases split
// names as the open does.
bool forbidden_or_separator(char c) { return forbidden_in_name(c) || is_separator(c); }

bool names_device(std::string_view name) {
  if (name.size() <= device_colon_at || name[device_colon_at] != ':') return false;
  const std::string first = upper_cased(std::string(name.substr(0, device_colon_at)));
  return std::find(device_names.begin(), device_names.end(), first) != device_names.end();
}

NameVerdict refusal(NameRule rule, std::size_t at = 0, std::size_t length = 0) {
  return {{}, NameRefusal{rule, at, length}};
}

// Eight characters of base, then the extension. A ninth base character gets a
// dot in front of it, so that it opens the extension; a dot typed after that is
// a second dot. Extension characters past the third are dropped.
std::variant<std::string, NameRule> eight_plus_three(std::string_view text) {
  std::string shaped;
  std::size_t base = 0;
  std::size_t extension = 0;
  bool in_extension = false;
  bool dot_typed = false;
  for (char c : text) {
    if (c == '.') {
      if (in_extension) return dot_typed ? NameRule::second_dot : NameRule::dot_after_ninth;
      in_extension = dot_typed = true;
      shaped += c;
    } else if (!in_extension && base < base_length) {
      shaped += upper(c);
      ++base;
    } else {
      if (!in_extension) {
        shaped += '.';
        in_extension = true;
      }
      if (extension < extension_length) shaped += upper(c);
      ++extension;
    }
  }
  return shaped;
}

// A component of the host's current folder is taken as it is, so it must
// already be one that a typed name could give; a folder the program cannot
// name is not found.
std::optional<std::vector<Component>> current_folder(const CurrentFolders& current, char drive) {
  std::vector<Component> kept;
  if (!current.folder_of) return kept;
  const std::string folder = current.folder_of(drive);
  for (const PathPart& part : path_parts(folder)) {
    std::string component = upper_cased(std::string(part.text));
    if (!is_eight_plus_three(component)) return std::nullopt;
    kept.push_back({'\\', std::move(component)});
  }
  return kept;
}

// The name after its drive, as pieces that each know where they stand in the
// name as given.
struct Piece {
  PathPart part;
  std::size_t at;
};

std::optional<NameRefusal> add_component(std::vector<Component>& kept, const Piece& piece) {
  const std::string_view text = piece.part.text;
  const NameRefusal here{NameRule::above_root, piece.at, text.size()};
  if (text == ".") return std::nullopt;
  if (text == "..") {
    if (kept.empty()) return here;
    kept.pop_back();
    return std::nullopt;
  }
  if (!text.empty() && text.front() == '.')
    return NameRefusal{NameRule::leading_dot, here.at, here.length};
  auto shaped = eight_plus_three(text);
  if (const NameRule* broken = std::get_if<NameRule>(&shaped)) {
    return NameRefusal{*broken, here.at, here.length};
  }
  kept.push_back({piece.part.separator, std::move(std::get<std::string>(shaped))});
  return std::nullopt;
}

}  // namespace

ErrorNumber error_number_of(NameRule rule) {
  switch (rule) {
    case NameRule::device_name: return device_unavailable;
    case NameRule::host_folder: return path_not_found;
    default: return bad_file_name;
  }
}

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

NameVerdict name_verdict(std::string_view name, const CurrentFolders& current) {
  if (names_device(name)) return refusal(NameRule::device_name, 0, name.size());

  const bool has_drive = drive_typed(name);
  if (has_drive && forbidden_in_name(name[0])) return refusal(NameRule::refused_byte, 0, 1);
  const char drive = has_drive ? upper(name[0]) : current.drive;
  const std::size_t rest_at = has_drive ? 2 : 0;
  const std::string_view rest = name.substr(rest_at);

  // Where no folder from the root was typed, the current folder goes in front,
  // and a separator after it.
  const bool from_root = !rest.empty() && is_separator(rest.front());
  std::vector<Component> kept;
  if (!from_root) {
    auto folder = current_folder(current, drive);
    if (!folder) return refusal(NameRule::host_folder);
    kept = std::move(*folder);
  }
  const auto refused = std::find_if(rest.begin(), rest.end(), forbidden_in_name);
  if (refused != rest.end()) {
    return refusal(NameRule::refused_byte,
                   rest_at + static_cast<std::size_t>(refused - rest.begin()), 1);
  }

  const std::size_t inserted = from_root ? 0 : 1;
  std::string path(inserted, '\\');
  path.append(rest);
  const std::vector<PathPart> parts = path_parts(path);
  for (const PathPart& part : parts) {
    const auto at = static_cast<std::size_t>(part.text.data() - path.data()) - inserted + rest_at;
    if (auto broken = add_component(kept, {part, at})) return {{}, broken};
  }

  std::string result{drive, ':'};
  // "." and ".." can take every component away; the root's separator stays.
  if (kept.empty()) result += parts.front().separator;
  for (const auto& part : kept) {
    result += part.separator;
    result += part.text;
  }
  if (result.size() > longest_full_name) return refusal(NameRule::too_long, 0, name.size());
  return {std::move(result), std::nullopt};
}

std::string full_name(std::string_view name, const CurrentFolders& current) {
  NameVerdict verdict = name_verdict(name, current);
  if (verdict.refused) raise_error(error_number_of(verdict.refused->rule));
  return std::move(verdict.full);
}

}  // namespace tavrel
