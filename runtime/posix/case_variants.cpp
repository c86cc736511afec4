// Case variants of a host spelling, in byte order, and the lookups that find
// the first one a folder holds.
#include "runtime/posix/case_variants.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "runtime/names/full_name.hpp"
#include "runtime/posix/errors.hpp"
#include "runtime/posix/retry_eintr.hpp"

namespace tavrel {
namespace {

// What a listing costs, in failed lookups by name, as measured on tmpfs and
// ext4: two or three for a small folder, one more for every 16 entries on tmpfs
// (20 bytes of folder size each), six for ext4's one-block folder. One lookup
// per 640 bytes fits ext4 and leaves tmpfs a margin of two.
constexpr unsigned long listing_base_cost = 2;
constexpr unsigned long folder_bytes_per_lookup = 640;
// A component holds eleven letters at most; past this many the variants would
// outnumber what any listing costs, and their count what a number holds.
constexpr long most_letters_probed = 24;

bool is_letter(char c) { return upper(c) != c || (c >= 'A' && c <= 'Z'); }

long letters_in(std::string_view spelled) {
  return std::count_if(spelled.begin(), spelled.end(), is_letter);
}

}  // namespace

unsigned long case_variant_count(std::string_view spelled) { return 1ul << letters_in(spelled); }

std::string case_variant(std::string_view spelled, unsigned long index) {
  std::string variant(spelled);
  unsigned long bit = case_variant_count(spelled) >> 1;
  for (char& c : variant) {
    if (!is_letter(c)) continue;
    c = upper(c);
    if (index & bit) c = static_cast<char>(c - 'A' + 'a');
    bit >>= 1;
  }
  return variant;
}

ProbeCost probe_cost(const SystemCalls& calls, int folder, std::string_view spelled) {
  using enum ProbeCost;
  if (letters_in(spelled) > most_letters_probed) return more;
  const unsigned long lookups = case_variant_count(spelled) - 1;  // spelled itself was looked up
  if (lookups <= listing_base_cost) return always_less;
  struct stat info;
  if (retry_eintr([&] { return calls.fstat(folder, &info); }) != 0) {
    raise_host_error(errno, FileStep::folder);
  }
  const auto size = static_cast<unsigned long>(std::max<off_t>(info.st_size, 0));
  return lookups <= listing_base_cost + size / folder_bytes_per_lookup ? less_by_size : more;
}

std::optional<std::string> first_case_variant(const SystemCalls& calls, int folder,
                                              const std::string& spelled) {
  const unsigned long count = case_variant_count(spelled);
  for (unsigned long index = 0; index < count; ++index) {
    const std::string variant = case_variant(spelled, index);
    if (variant == spelled) continue;
    if (retry_eintr([&] { return calls.find_entry(folder, variant); }) == 0) return variant;
    if (errno != ENOENT) raise_host_error(errno, FileStep::folder);
  }
  return std::nullopt;
}

CaseSearch case_search(const SystemCalls& calls, int folder, std::string_view spelled) {
  switch (probe_cost(calls, folder, spelled)) {
    case ProbeCost::always_less: return {true, std::nullopt};
    case ProbeCost::more: return {};
    case ProbeCost::less_by_size: break;
  }
  std::vector<FolderEntry> head;
  const int more =
      retry_eintr([&] { return calls.list_folder_head(folder, head, names_a_look_holds); });
  if (more < 0) raise_host_error(errno, FileStep::folder);
  if (more == 0) return {false, std::move(head)};
  return {true, std::nullopt};
}

}  // namespace tavrel
