// Any bytes as a file name: the full name is refused with 64 or 68, or it obeys
// every rule a full name has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/fatal.hpp"
#include "runtime/full_name.hpp"

namespace {

constexpr std::string_view forbidden = "\"+,:;<=>[]|*?";

void check_component(std::string_view c) {
  if (c.empty()) return;  // kept, as between two adjacent separators
  if (c == "." || c == ".." || c.front() == '.') std::abort();
  const auto dot = c.find('.');
  const auto base = c.substr(0, dot);
  if (base.empty() || base.size() > 8) std::abort();
  if (dot != std::string_view::npos) {
    const auto extension = c.substr(dot + 1);
    if (extension.size() > 3 || extension.find('.') != std::string_view::npos) std::abort();
  }
  for (unsigned char b : c) {
    if (b < 32 || forbidden.find(static_cast<char>(b)) != std::string_view::npos) std::abort();
    if (b >= 'a' && b <= 'z') std::abort();
  }
}

void check_full_name(std::string_view name) {
  if (name.size() > tavrel::longest_full_name || name.size() < 3) std::abort();
  if (name[0] < 'A' || name[0] > 'Z' || name[1] != ':') std::abort();
  if (name[2] != '\\' && name[2] != '/') std::abort();
  std::string_view rest = name.substr(3);
  while (true) {
    const auto sep = rest.find_first_of("\\/");
    check_component(rest.substr(0, sep));
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  std::string full;
  try {
    full = tavrel::full_name(name);
  } catch (const tavrel::Ending& refused) {
    if (refused.number != tavrel::bad_file_name && refused.number != tavrel::device_unavailable)
      std::abort();
    return 0;
  }
  check_full_name(full);
  return 0;
}
