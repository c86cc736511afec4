// Any bytes as a file name through full_name, against the rules written out
// here a second time: the outcome must be exactly the full name the rules give,
// or their refusal (68 for a device name, 64 for any other broken rule). Two
// checks that need no second copy of the rules back it up: every accepted full
// name has the full-name shape, and read again it is itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/broken_rule.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/names/full_name.hpp"

namespace {

using tavrel::fuzz::broken;

constexpr std::string_view forbidden = "\"+,:;<=>[]|*?";
constexpr std::string_view devices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                        "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::size_t longest = 129;
constexpr std::size_t base_length = 8;
constexpr std::size_t extension_length = 3;

// The full name, or the number it was refused with.
struct Outcome {
  std::string full;
  std::optional<tavrel::ErrorNumber> refused;
  bool operator==(const Outcome&) const = default;
};

Outcome refusal(tavrel::ErrorNumber number) { return {{}, number}; }

Outcome outcome_of(std::string_view name) {
  try {
    return {tavrel::full_name(name), std::nullopt};
  } catch (const tavrel::Ending& e) {
    return refusal(e.number);
  }
}

std::string shown(const Outcome& o) {
  return o.refused ? "refused with " + std::to_string(*o.refused) : o.full;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_bad_byte(char c) {
  return static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos;
}
bool drive_typed(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

// ---- the full name by the rules ---------------------------------------------

bool names_device(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string first;
  for (char c : name.substr(0, 4)) first += upper(c);
  for (auto device : devices) {
    if (first == device) return true;
  }
  return false;
}

// The drive's colon is the one forbidden byte a name may hold.
bool holds_bad_byte(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (is_bad_byte(name[i]) && !(i == 1 && drive_typed(name))) return true;
  }
  return false;
}

// Base and extension taken apart at the typed dot, rather than built up byte by
// byte: a base past eight characters gives its rest to the extension, through
// a dot of its own, which makes any typed dot a second one.
std::optional<std::string> eight_plus_three(std::string_view component) {
  if (component.empty()) return "";
  if (component.front() == '.') return std::nullopt;
  const auto dot = component.find('.');
  std::string base(component.substr(0, dot));
  std::string extension;
  if (dot != std::string_view::npos) {
    extension = component.substr(dot + 1);
    if (extension.find('.') != std::string::npos) return std::nullopt;
  }
  const bool long_base = base.size() > base_length;
  if (long_base) {
    if (dot != std::string_view::npos) return std::nullopt;
    extension = base.substr(base_length);
    base.resize(base_length);
  }
  if (dot == std::string_view::npos && !long_base) return base;
  return base + "." + extension.substr(0, extension_length);
}

// A component as typed, with the separator in front of it.
struct Piece {
  char separator;
  std::string text;
};

Outcome by_the_rules(std::string_view name) {
  if (names_device(name)) return refusal(tavrel::device_unavailable);
  if (holds_bad_byte(name)) return refusal(tavrel::bad_file_name);
  const char drive = drive_typed(name) ? upper(name[0]) : tavrel::current_drive;
  std::string rest(drive_typed(name) ? name.substr(2) : name);
  if (rest.empty() || !is_separator(rest.front())) rest.insert(0, "\\");  // the root

  std::vector<Piece> pieces;
  for (char c : rest) {
    if (is_separator(c)) {
      pieces.push_back({c, ""});
    } else {
      pieces.back().text += upper(c);
    }
  }
  std::vector<Piece> kept;
  for (const Piece& piece : pieces) {
    if (piece.text == ".") continue;
    if (piece.text == "..") {
      if (kept.empty()) return refusal(tavrel::bad_file_name);
      kept.pop_back();
      continue;
    }
    const auto shaped = eight_plus_three(piece.text);
    if (!shaped) return refusal(tavrel::bad_file_name);
    kept.push_back({piece.separator, *shaped});
  }

  std::string full{drive, ':'};
  // The root stays when "." and ".." leave no component: "C:\." is "C:\".
  if (kept.empty()) full += rest.front();
  for (const Piece& piece : kept) full += piece.separator + piece.text;
  if (full.size() > longest) return refusal(tavrel::bad_file_name);
  return {full, std::nullopt};
}

// ---- what every accepted full name looks like ------------------------------

// A name and the full name it became, shown with any rule they break.
struct Accepted {
  std::string_view name;
  std::string_view full;
  [[noreturn]] void breaks(std::string_view rule) const {
    broken(rule, {{"name", name}, {"full name", full}});
  }
};

void check_component(std::string_view c, const Accepted& a) {
  if (c.empty()) return;  // kept, as between two adjacent separators
  if (c.front() == '.') a.breaks("no component of a full name begins with a dot");
  const auto dot = c.find('.');
  if (c.substr(0, dot).size() > base_length) a.breaks("a base has at most eight characters");
  if (dot != std::string_view::npos) {
    const auto extension = c.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) a.breaks("a component has one dot at most");
    if (extension.size() > extension_length) a.breaks("an extension has at most three characters");
  }
  for (char b : c) {
    if (is_bad_byte(b)) a.breaks("a full name holds no forbidden byte and none below 32");
    if (b >= 'a' && b <= 'z') a.breaks("a full name has no lower-case letter");
  }
}

void check_shape(const Accepted& a) {
  if (a.full.size() > longest) a.breaks("a full name has at most 129 characters");
  const char drive = drive_typed(a.name) ? upper(a.name[0]) : tavrel::current_drive;
  if (a.full.size() < 3 || a.full[0] != drive || a.full[1] != ':' || !is_separator(a.full[2]))
    a.breaks("a full name begins with the drive, a colon and the root's separator");
  std::string_view rest = a.full.substr(3);
  while (true) {
    const auto sep = rest.find_first_of("\\/");
    check_component(rest.substr(0, sep), a);
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
}

void check_read_again(const Accepted& a) {
  const Outcome again = outcome_of(a.full);
  if (again.refused || again.full != a.full)
    broken("a full name, read again, is itself",
           {{"name", a.name}, {"full name", a.full}, {"read again", shown(again)}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const Outcome got = outcome_of(name);
  if (!got.refused) {
    check_shape({name, got.full});
    check_read_again({name, got.full});
  }
  // The verdict the hints read is the open's own, and points into the name.
  const tavrel::NameVerdict verdict = tavrel::name_verdict(name);
  if (verdict.refused) {
    const tavrel::NameRefusal& r = *verdict.refused;
    if (r.at > name.size() || r.length > name.size() - r.at)
      broken("a refusal points into the name", {{"name", name}});
    if (got.refused != tavrel::error_number_of(r.rule))
      broken("the verdict's number is the one the open raises", {{"name", name}});
  }
  const Outcome expected = by_the_rules(name);
  if (got != expected)
    broken("the outcome is the one the rules give",
           {{"name", name}, {"got", shown(got)}, {"by the rules", shown(expected)}});
  return 0;
}
