// Short aliases: how a host name that is no eight-plus-three name is reached
// all the same (country-codes.csv as COUNTR~1.CSV). Pure: a backend lists a
// folder and hands the host names in; nothing here asks the host.
//
// Every 8.3 name here is code page 437 bytes, a to z upper-cased, as a full
// name's component is; host names are the host's bytes (UTF-8 where valid).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// A character that code page 437 lacks, or has only as a picture of a control
// byte, stands as lacking_mark in an alias.
inline constexpr char lacking_mark = '_';

// What an alias is made from: the first six base characters and the extension.
struct AliasBasis {
  std::string base;       // at most six characters, never empty
  std::string extension;  // at most three, maybe empty
  friend bool operator==(const AliasBasis&, const AliasBasis&) = default;
};

// The basis of a host name that needs an alias; nothing for a name that is an
// eight-plus-three name already, that is not UTF-8, or whose basis is empty.
std::optional<AliasBasis> alias_basis(std::string_view host_name);

// The alias of a name whose basis no other name of its folder shares
// (COUNTR~1.CSV), and the one it takes when some do: two base characters and
// the four hex digits of the host name's name_hash (CO3F9A~1.CSV).
std::string unique_alias(const AliasBasis& basis);
std::string hashed_alias(const AliasBasis& basis, std::string_view host_name);

// One folder entry as the program sees it.
enum class Reach {
  own_name,   // an eight-plus-three name already: found by its own spelling
  alias,      // found by its alias
  shadowed,   // another host name is found by the same 8.3 name
  ambiguous,  // its alias is another name's too: it names neither
  withheld,   // its hashed alias is spelled as the short one its basis had alone
  leads_out,  // a link that leads out of the drive: never followed
  device,     // the host takes its name for a device, and opens that instead
  not_utf8,   // its bytes are not UTF-8: no typed name leads there
  no_alias,   // nothing is left of it to make an alias from
};

struct FolderEntry {
  std::string host_name;
  bool folder = false;
  // The short name the volume keeps for it, where the host has such names
  // (what Windows programs see); it is the entry's alias then.
  std::string volume_alias = {};
  // A link whose target lies outside the drive, found without going there.
  bool leads_out = false;
  // A name the host opens as a device (Windows: CON, NUL, COM1, ... with any
  // extension), never as the file listed.
  bool opens_as_device = false;
};

struct ShortEntry {
  std::string short_name;  // the 8.3 name that reaches it, or that would
  std::string host_name;
  bool folder = false;
  Reach reach = Reach::own_name;
};

// Every entry of one folder with its 8.3 name, sorted by that name and then by
// host name. An 8.3 name reaches exactly one entry or none: the host name
// spelled exactly like it, else the first own name in byte order that matches
// it ignoring case, else the volume's short name, else the one computed alias
// that is nobody else's.
std::vector<ShortEntry> short_names(std::span<const FolderEntry> entries);

// Whether component could be a computed alias: every one holds a tilde. Where
// the volume keeps no short names, a component without one leads only to a
// host name spelled like it ignoring the case of a to z.
bool may_be_alias(std::string_view component);

// Whether a host name, read ignoring the case of a to z, is the host spelling
// of a component.
bool matches_ignoring_case(std::string_view host_name, std::string_view spelled);

// The host name that component (a full name's component, code page 437) leads
// to among a folder's entries, by the same rule; nothing when it leads nowhere.
std::optional<std::string> find_host_name(std::span<const FolderEntry> entries,
                                          std::string_view component);

// Which entries of a folder whose volume keeps no short names may decide where
// a component leads: find_host_name over the entries it keeps gives what it
// gives over them all. It keeps the host names spelled like the component
// ignoring case and, for a component that may be an alias, those whose basis
// could give it. Each name is read in place, nothing built, so that a listing
// of a big folder keeps only these few entries.
class NameSieve {
 public:
  explicit NameSieve(std::string_view component);
  bool keeps(std::string_view host_name) const;
  bool operator()(std::string_view host_name) const { return keeps(host_name); }

 private:
  std::string spelled_;
  bool may_be_alias_;
  std::string base_;
  std::string extension_;
};

}  // namespace tavrel
