// Short aliases from host names: the basis, the two forms an alias takes, and
// one folder's 8.3 names with the rule that decides which entry a name reaches.
#include "runtime/names/short_names.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "runtime/keys/key_codes.hpp"
#include "runtime/names/full_name.hpp"
#include "runtime/names/host_name.hpp"
#include "runtime/text/cp437.hpp"
#include "runtime/text/name_hash.hpp"
#include "runtime/text/utf8.hpp"

namespace tavrel {
namespace {

constexpr std::size_t alias_base_length = 6;
constexpr std::size_t hashed_base_length = 2;
constexpr std::string_view alias_tail = "~1";

bool untypeable(char c) { return !typable_in_name(c); }

// A component separator, in a host name, could never be typed as one component.
bool refused_in_alias(char c) { return forbidden_in_name(c) || is_separator(c) || untypeable(c); }

// The code page 437 form, with a flag for characters it lacks; nothing when
// the name is not UTF-8, as no typed name can lead there.
struct Cp437Name {
  std::string text;
  bool lacking = false;
};

// Each character of a host name in code page 437, lacking_mark for one it
// lacks (and whether it did); false when the name is not UTF-8, as no typed
// name can lead there. Nothing is built: a big folder's names pass through here.
template <typename Each>
bool each_cp437(std::string_view host_name, Each each) {
  for (const Utf8Step& step : utf8_steps(host_name)) {
    if (!step.is_character()) return false;
    const Utf8Char read = step.read;
    // Only the upper half of the table stands for itself in a name: below 80h
    // a byte is its ASCII character, never the picture the display shows.
    if (read.ch < 0x80) {
      each(static_cast<char>(read.ch), false);
      continue;
    }
    const auto byte = unicode_to_cp437(read.ch);
    each(byte ? static_cast<char>(*byte) : lacking_mark, !byte);
  }
  return true;
}

std::optional<Cp437Name> cp437_name(std::string_view host_name) {
  Cp437Name name;
  const bool utf8 = each_cp437(host_name, [&name](char c, bool lacking) {
    name.lacking = name.lacking || lacking;
    name.text += c;
  });
  if (!utf8) return std::nullopt;
  return name;
}

// The name's own 8.3 spelling, when it has one.
std::optional<std::string> own_short_name(const Cp437Name& name) {
  if (name.lacking) return std::nullopt;
  std::string shaped = upper_cased(name.text);
  // A byte no key types makes an 8.3 spelling that could never be typed.
  if (!is_eight_plus_three(shaped) || std::any_of(shaped.begin(), shaped.end(), untypeable)) {
    return std::nullopt;
  }
  return shaped;
}

// A character as the basis takes it: spaces and leading dots are left out,
// and what no alias may hold stands as lacking_mark.
std::optional<char> basis_character(char c, bool first) {
  const char shaped = upper(c);
  if (shaped == ' ' || (shaped == '.' && first)) return std::nullopt;
  return refused_in_alias(shaped) ? lacking_mark : shaped;
}

// What the alias of a name with no 8.3 spelling of its own is made from.
std::optional<AliasBasis> basis_of(const Cp437Name& name) {
  std::string text;
  for (const char c : name.text) {
    if (const auto taken = basis_character(c, text.empty())) text += *taken;
  }
  if (text.empty()) return std::nullopt;
  const std::size_t dot = text.rfind('.');
  AliasBasis basis;
  std::string base = text.substr(0, dot);
  std::erase(base, '.');
  basis.base = base.substr(0, alias_base_length);
  if (dot != std::string::npos) basis.extension = text.substr(dot + 1, extension_length);
  return basis;
}

std::string with_extension(std::string name, const std::string& extension) {
  name += alias_tail;
  if (!extension.empty()) name += '.' + extension;
  return name;
}

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

struct Assigned {
  std::string short_name;
  Reach reach;
};

// Each alias from its basis: the short form when the basis is the name's
// alone, the hashed one when several names share it.
std::vector<std::optional<std::string>> aliases_of(
    std::span<const FolderEntry> entries, const std::vector<std::optional<AliasBasis>>& bases) {
  std::map<std::pair<std::string, std::string>, int> sharing;
  for (const auto& basis : bases) {
    if (basis) ++sharing[{basis->base, basis->extension}];
  }
  std::vector<std::optional<std::string>> aliases(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!bases[i]) continue;
    const AliasBasis& basis = *bases[i];
    if (sharing[{basis.base, basis.extension}] == 1) {
      aliases[i] = unique_alias(basis);
      continue;
    }
    // A hashed alias spelled like the short one would open this file by the
    // name that opened another before the basis came to be shared.
    std::string hashed = hashed_alias(basis, entries[i].host_name);
    if (hashed != unique_alias(basis)) aliases[i] = std::move(hashed);
  }
  return aliases;
}

std::vector<Assigned> assign(std::span<const FolderEntry> entries) {
  std::vector<Assigned> assigned(entries.size());
  std::vector<std::optional<AliasBasis>> bases(entries.size());
  // Own names first: each 8.3 name they take is taken from every alias. The
  // volume's short names come next, as the host itself opens them.
  std::map<std::string, std::size_t> winners;
  std::set<std::string> volume_aliases;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& host = entries[i].host_name;
    const auto name = cp437_name(host);
    if (!name) {
      assigned[i] = {"", Reach::not_utf8};
    } else if (!entries[i].volume_alias.empty()) {
      assigned[i] = {upper_cased(entries[i].volume_alias), Reach::alias};
      volume_aliases.insert(assigned[i].short_name);
    } else if (const auto own = own_short_name(*name)) {
      assigned[i] = {*own, Reach::own_name};
      const auto [at, fresh] = winners.try_emplace(*own, i);
      const std::string& held = entries[at->second].host_name;
      // The exact spelling wins, else the first in byte order.
      const bool better =
          host == host_spelling(*own) || (held != host_spelling(*own) && host < held);
      if (!fresh && better) at->second = i;
    } else {
      bases[i] = basis_of(*name);
      assigned[i] = {"", Reach::no_alias};
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (assigned[i].reach == Reach::own_name && winners[assigned[i].short_name] != i) {
      assigned[i].reach = Reach::shadowed;
    }
  }
  const auto aliases = aliases_of(entries, bases);
  std::map<std::string, int> alias_count;
  for (const auto& alias : aliases) {
    if (alias) ++alias_count[*alias];
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (bases[i] && !aliases[i])
      assigned[i] = {hashed_alias(*bases[i], entries[i].host_name), Reach::withheld};
    if (!aliases[i]) continue;
    Reach reach = Reach::alias;
    if (alias_count[*aliases[i]] > 1) reach = Reach::ambiguous;
    if (winners.count(*aliases[i]) || volume_aliases.count(*aliases[i])) reach = Reach::shadowed;
    assigned[i] = {*aliases[i], reach};
  }
  return assigned;
}

// The entry whose alias, by the whole rule, is component.
std::optional<std::string> alias_holder(std::span<const FolderEntry> entries,
                                        std::string_view component) {
  const auto assigned = assign(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (assigned[i].reach == Reach::alias && assigned[i].short_name == component) {
      return entries[i].host_name;
    }
  }
  return std::nullopt;
}

// The first characters of a name's basis (two at most: all that a hashed
// alias keeps) and its extension, worked out in place, nothing built.
struct BasisOutline {
  std::array<char, hashed_base_length> lead{};
  std::size_t lead_size = 0;
  std::array<char, extension_length> extension{};
  std::size_t extension_size = 0;
};

// The outline of what basis_of makes of a name, for every UTF-8 name that has a
// basis, its own 8.3 spelling or not.
std::optional<BasisOutline> outline_of(std::string_view host_name) {
  BasisOutline outline;
  std::size_t taken = 0;
  std::size_t base_characters = 0;  // the characters taken that are no dot
  std::optional<std::size_t> before_last_dot;
  const bool utf8 = each_cp437(host_name, [&](char c, bool) {
    const auto shaped = basis_character(c, taken == 0);
    if (!shaped) return;
    ++taken;
    if (*shaped == '.') {
      before_last_dot = base_characters;
      outline.extension_size = 0;
      return;
    }
    if (base_characters < outline.lead.size()) outline.lead[base_characters] = *shaped;
    ++base_characters;
    if (before_last_dot && outline.extension_size < outline.extension.size()) {
      outline.extension[outline.extension_size++] = *shaped;
    }
  });
  if (!utf8 || taken == 0) return std::nullopt;
  outline.lead_size = std::min(outline.lead.size(), before_last_dot.value_or(base_characters));
  return outline;
}

// Whether an alias of a basis so outlined could be spelled base.extension: an
// alias starts with its basis's first two characters and ends with its extension.
bool outline_may_give(const BasisOutline& outline, std::string_view base,
                      std::string_view extension) {
  return extension == std::string_view(outline.extension.data(), outline.extension_size) &&
         base.starts_with(std::string_view(outline.lead.data(), outline.lead_size));
}

std::pair<std::string_view, std::string_view> base_and_extension(std::string_view component) {
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return {component, {}};
  return {component.substr(0, dot), component.substr(dot + 1)};
}

}  // namespace

bool matches_ignoring_case(std::string_view host_name, std::string_view spelled) {
  return std::equal(host_name.begin(), host_name.end(), spelled.begin(), spelled.end(),
                    [](char a, char b) { return upper(a) == upper(b); });
}

std::optional<AliasBasis> alias_basis(std::string_view host_name) {
  const auto name = cp437_name(host_name);
  if (!name || own_short_name(*name)) return std::nullopt;
  return basis_of(*name);
}

std::string unique_alias(const AliasBasis& basis) {
  return with_extension(basis.base, basis.extension);
}

std::string hashed_alias(const AliasBasis& basis, std::string_view host_name) {
  std::string name = basis.base.substr(0, hashed_base_length);
  const unsigned hash = name_hash(host_name);
  for (int shift = 12; shift >= 0; shift -= 4) name += hex_digit(hash >> shift);
  return with_extension(std::move(name), basis.extension);
}

std::vector<ShortEntry> short_names(std::span<const FolderEntry> entries) {
  const auto assigned = assign(entries);
  std::vector<ShortEntry> listed;
  listed.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A link out of the folder's drive, or a file the host takes for a device,
    // keeps its place among the names, so that no other entry takes its 8.3
    // name, but nothing opens through it.
    Reach reach = assigned[i].reach;
    if (entries[i].leads_out) reach = Reach::leads_out;
    if (entries[i].opens_as_device) reach = Reach::device;
    listed.push_back({assigned[i].short_name, entries[i].host_name, entries[i].folder, reach});
  }
  // Names no typed name reaches go last.
  std::sort(listed.begin(), listed.end(), [](const ShortEntry& a, const ShortEntry& b) {
    return std::tuple(a.short_name.empty(), a.short_name, a.host_name) <
           std::tuple(b.short_name.empty(), b.short_name, b.host_name);
  });
  return listed;
}

bool may_be_alias(std::string_view component) {
  return component.find(alias_tail.front()) != std::string_view::npos;
}

std::optional<std::string> find_host_name(std::span<const FolderEntry> entries,
                                          std::string_view component) {
  const std::string spelled = host_spelling(component);
  std::optional<std::string> best;
  bool volume_aliases = false;
  for (const auto& entry : entries) {
    const std::string& name = entry.host_name;
    if (name == spelled) return name;
    if (matches_ignoring_case(name, spelled) && (!best || name < *best)) best = name;
    volume_aliases = volume_aliases || !entry.volume_alias.empty();
  }
  if (best) return best;
  // The 8.3 names of a big folder are not worked out for a name that is no
  // alias. A volume's own short names may be spelled otherwise.
  if (volume_aliases) return alias_holder(entries, component);
  if (!may_be_alias(component)) return std::nullopt;
  // The entries whose alias could be component, in either form, and every
  // entry that shares a basis or an alias with one of them, which is all that
  // decides their aliases once no own name is spelled like component: what the
  // sieve keeps. Working out the rule for these alone spares doing it for a
  // whole big folder.
  const NameSieve sieve(component);
  std::vector<FolderEntry> near;
  for (const auto& entry : entries) {
    if (sieve.keeps(entry.host_name)) near.push_back(entry);
  }
  return alias_holder(near, component);
}

NameSieve::NameSieve(std::string_view component)
    : spelled_(host_spelling(component)), may_be_alias_(may_be_alias(component)) {
  const auto [base, extension] = base_and_extension(component);
  base_ = base;
  extension_ = extension;
}

bool NameSieve::keeps(std::string_view host_name) const {
  if (matches_ignoring_case(host_name, spelled_)) return true;
  if (!may_be_alias_) return false;
  const auto outline = outline_of(host_name);
  return outline && outline_may_give(*outline, base_, extension_);
}

}  // namespace tavrel
