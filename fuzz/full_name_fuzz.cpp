// Any bytes as a file name through full_name. The rules are written out here a
// second time, from the other side: what every accepted full name looks like,
// which names must be refused and with which number, and, for names without a
// dot (no ".", "..", extension or second dot to reason about), the exact full
// name. Two metamorphic checks cover the dotted rest: a full name read again is
// itself, and a component taken back by ".." changes nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/broken_rule.hpp"
#include "runtime/fatal.hpp"
#include "runtime/full_name.hpp"

namespace {

using tavrel::fuzz::broken;

constexpr std::string_view forbidden = "\"+,:;<=>[]|*?";
constexpr std::string_view devices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                        "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::size_t longest = 129;

// The full name, or the number it was refused with.
struct Outcome {
  std::string full;
  std::optional<tavrel::ErrorNumber> refused;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(std::string_view name) {
  try {
    return {tavrel::full_name(name), std::nullopt};
  } catch (const tavrel::Ending& e) {
    return {{}, e.number};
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
  if (c.substr(0, dot).size() > 8) a.breaks("a base has at most eight characters");
  if (dot != std::string_view::npos) {
    const auto extension = c.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) a.breaks("a component has one dot at most");
    if (extension.size() > 3) a.breaks("an extension has at most three characters");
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

// ---- the exact full name of a name without a dot ----------------------------

// Eight characters of base; a ninth opens the extension, which keeps three.
std::string shaped(std::string_view component) {
  if (component.size() <= 8) return std::string(component);
  return std::string(component.substr(0, 8)) + "." + std::string(component.substr(8, 3));
}

Outcome expected_without_dots(std::string_view name) {
  if (names_device(name)) return {{}, tavrel::device_unavailable};
  if (holds_bad_byte(name)) return {{}, tavrel::bad_file_name};
  std::string full{drive_typed(name) ? upper(name[0]) : tavrel::current_drive, ':'};
  std::string_view rest = drive_typed(name) ? name.substr(2) : name;
  if (rest.empty() || !is_separator(rest.front())) full += '\\';
  std::string component;
  for (char c : rest) {
    if (is_separator(c)) {
      full += shaped(component) + c;
      component.clear();
    } else {
      component += upper(c);
    }
  }
  full += shaped(component);
  if (full.size() > longest) return {{}, tavrel::bad_file_name};
  return {full, std::nullopt};
}

// ---- the checks -------------------------------------------------------------

void check_refusal(std::string_view name, tavrel::ErrorNumber number) {
  const bool device = names_device(name);
  if (device && number != tavrel::device_unavailable)
    broken("a device name is refused with 68", {{"name", name}});
  if (!device && number != tavrel::bad_file_name)
    broken("a name that is no device name is refused with 64 or not at all", {{"name", name}});
}

void check_accepted(const Accepted& a) {
  if (names_device(a.name)) a.breaks("a device name is refused with 68");
  if (holds_bad_byte(a.name)) a.breaks("a name with a forbidden byte or one below 32 is refused");
  check_shape(a);
  const Outcome again = outcome_of(a.full);
  if (again.refused || again.full != a.full)
    broken("a full name, read again, is itself",
           {{"name", a.name}, {"full name", a.full}, {"read again", shown(again)}});
}

void check_taken_back(std::string_view name, const Outcome& plain) {
  const std::string longer = std::string(name) + "\\X\\..";
  const Outcome taken_back = outcome_of(longer);
  if (taken_back != plain)
    broken("a component that \"..\" takes back changes nothing",
           {{"name", name},
            {"its outcome", shown(plain)},
            {"longer name", longer},
            {"the longer one's outcome", shown(taken_back)}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const Outcome got = outcome_of(name);
  if (got.refused) {
    check_refusal(name, *got.refused);
  } else {
    check_accepted({name, got.full});
  }
  if (name.find('.') == std::string_view::npos && got != expected_without_dots(name))
    broken("a name without a dot becomes exactly its expected full name",
           {{"name", name}, {"got", shown(got)}, {"expected", shown(expected_without_dots(name))}});
  check_taken_back(name, got);
  return 0;
}
