// A name found by its case variants, one lookup each, where that is cheaper
// than listing its folder. Only for a name that no alias can be: such a name
// leads to the first host name in byte order that is its spelling ignoring
// the case of a to z, and that is the first of its variants, taken in byte
// order, that exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/posix/system_calls.hpp"

namespace tavrel {

// The number of case variants of a host spelling: two for each letter a to z
// (for one that probing_pays may be asked about).
unsigned long case_variant_count(std::string_view spelled);

// The variant at index, in byte order: the first letter decides most, and an
// upper-case letter comes before its lower case, as every upper-case letter
// sorts before every lower-case one.
std::string case_variant(std::string_view spelled, unsigned long index);

// Whether looking up the variants of spelled in folder one by one costs less
// than one listing of it, by the folder's size (which grows with its entries).
bool probing_pays(const SystemCalls& calls, int folder, std::string_view spelled);

// The first variant of spelled, other than spelled itself, that folder holds
// as an entry of any kind (a link not followed); nothing when none does.
std::optional<std::string> first_case_variant(const SystemCalls& calls, int folder,
                                              const std::string& spelled);

}  // namespace tavrel
