// A name found by its case variants, one lookup each, where that is cheaper
// than listing its folder. Only for a name that no alias can be: such a name
// leads to the first host name in byte order that is its spelling ignoring
// the case of a to z, and that is the first of its variants, taken in byte
// order, that exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/posix/system_calls.hpp"

namespace tavrel {

// The number of case variants of a host spelling: two for each letter a to z
// (for one that probe_cost may be asked about).
unsigned long case_variant_count(std::string_view spelled);

// The variant at index, in byte order: the first letter decides most, and an
// upper-case letter comes before its lower case, as every upper-case letter
// sorts before every lower-case one.
std::string case_variant(std::string_view spelled, unsigned long index);

// What looking up the variants of spelled in folder one by one costs against
// one listing of it: less for any folder (a few variants), less by the folder's
// size (which grows with its entries), or more.
enum class ProbeCost { always_less, less_by_size, more };
ProbeCost probe_cost(const SystemCalls& calls, int folder, std::string_view spelled);

// Whether that costs less than one listing, by the folder's size.
inline bool probing_pays(const SystemCalls& calls, int folder, std::string_view spelled) {
  return probe_cost(calls, folder, spelled) != ProbeCost::more;
}

// How a name that is no alias is looked for when its own spelling is not in
// folder: by its variants, or in a listing, which may already have been made
// on the way.
struct CaseSearch {
  bool probe = false;
  std::optional<std::vector<FolderEntry>> listing;
};

// A folder's size may be that of entries long gone (a folder that once held
// many keeps its size on some file systems): before the variants are probed
// on the word of its size, a look at the start of its listing tells whether
// it holds more than this many names. One that does not is listed by that look.
inline constexpr std::size_t names_a_look_holds = 64;

CaseSearch case_search(const SystemCalls& calls, int folder, std::string_view spelled);

// The first variant of spelled, other than spelled itself, that folder holds
// as an entry of any kind (a link not followed); nothing when none does.
std::optional<std::string> first_case_variant(const SystemCalls& calls, int folder,
                                              const std::string& spelled);

}  // namespace tavrel
