// Any bytes through every usable kernel, cut into blocks at sizes the fuzzer
// picks, against the byte-by-byte rule written out here once more, and as
// UTF-16 in both orders against the unit-by-unit rule. Each block
// goes to the kernel in a heap buffer of exactly its size, and so does the
// output room, so that a kernel reading or writing one byte past either span
// runs into the address sanitizer instead of into the neighbouring block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/kernel.hpp"
#include "fuzz/broken_rule.hpp"

namespace {

using tavrel::UnitOrder;
using tavrel::fuzz::broken;
using Bytes = std::vector<std::uint8_t>;

std::string_view text_of(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes byte_by_byte(const Bytes& source) {
  Bytes out;
  for (std::uint8_t b : source) {
    if (b == tavrel::end_mark) break;
    if (b != '"') out.push_back(b == ',' ? '\t' : b);
  }
  return out;
}

// A unit's value from its two bytes in the order given.
unsigned unit_at(const Bytes& bytes, std::size_t i, UnitOrder order) {
  return order == UnitOrder::big_endian ? bytes[i] << 8 | bytes[i + 1]
                                        : bytes[i + 1] << 8 | bytes[i];
}

void append_unit(Bytes& out, unsigned unit, UnitOrder order) {
  const auto high = static_cast<std::uint8_t>(unit >> 8);
  const auto low = static_cast<std::uint8_t>(unit & 0xFF);
  out.push_back(order == UnitOrder::big_endian ? high : low);
  out.push_back(order == UnitOrder::big_endian ? low : high);
}

unsigned unit_rule(unsigned unit) { return unit == ',' ? '\t' : unit; }

// Whole units; a last odd byte passes unchanged, as the engine passes it.
Bytes unit_by_unit(const Bytes& source, UnitOrder order) {
  Bytes out;
  std::size_t i = 0;
  for (; i + 1 < source.size(); i += 2) {
    const unsigned unit = unit_at(source, i, order);
    if (unit == tavrel::end_mark) return out;
    if (unit != '"') append_unit(out, unit_rule(unit), order);
  }
  if (i < source.size()) out.push_back(source[i]);
  return out;
}

// How one pass cuts the source: blocks of `block` bytes into `room` bytes of
// output. A room smaller than the block only limits how much is taken.
struct Cut {
  std::size_t block;
  std::size_t room;
};

struct Call {
  tavrel::KernelChoice kernel;
  std::optional<UnitOrder> order;  // none: the byte rule
  Cut cut;
  const Bytes& in;
  const Bytes& out;
  tavrel::KernelResult result;

  [[noreturn]] void breaks(std::string_view rule) const {
    const std::string as = !order                            ? ""
                           : *order == UnitOrder::big_endian ? " (UTF-16 big-endian)"
                                                             : " (UTF-16 little-endian)";
    const std::string where =
        std::string(kernel.name) + as + ", blocks of " + std::to_string(cut.block) + " into " +
        std::to_string(cut.room) + ": taken " + std::to_string(result.taken) + ", written " +
        std::to_string(result.written) + (result.stopped_at_1Ah ? ", stopped at 1Ah" : "");
    const Bytes written(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(result.written, out.size())));
    broken(rule, {{"call", where}, {"block", text_of(in)}, {"written", text_of(written)}});
  }
};

void check_call(const Call& c) {
  const auto& r = c.result;
  if (r.taken > c.in.size()) c.breaks("takes no more than the block holds");
  if (r.written > r.taken || r.written > c.out.size())
    c.breaks("writes no more than it takes, and no more than the room");
  if (r.stopped_at_1Ah && (r.taken == c.in.size() || c.in[r.taken] != tavrel::end_mark))
    c.breaks("stops at a 1Ah only in front of one");
  if (!r.stopped_at_1Ah && c.out.size() >= c.in.size() && r.taken != c.in.size())
    c.breaks("takes the whole block when the room is as large");
  if (!r.stopped_at_1Ah && r.taken == 0) c.breaks("takes at least one byte where it has room");
  // The taken bytes against what was written, one by one: no copies, so that
  // the kernels and not the checks take the fuzzer's time.
  std::size_t w = 0;
  for (std::size_t i = 0; i < r.taken; ++i) {
    const std::uint8_t b = c.in[i];
    if (b == tavrel::end_mark) c.breaks("never takes a 1Ah");
    if (b == '"') continue;
    if (w == r.written || c.out[w] != (b == ',' ? '\t' : b))
      c.breaks("writes the bytes it takes by the byte rule");
    ++w;
  }
  if (w != r.written) c.breaks("writes the bytes it takes by the byte rule");
}

void check_unit_call(const Call& c) {
  const auto& r = c.result;
  const UnitOrder order = *c.order;
  if (r.taken % 2 != 0 || r.written % 2 != 0) c.breaks("takes and writes whole units only");
  if (r.taken > c.in.size()) c.breaks("takes no more than the block holds");
  if (r.written > r.taken || r.written > c.out.size())
    c.breaks("writes no more than it takes, and no more than the room");
  if (r.stopped_at_1Ah &&
      (r.taken + 1 >= c.in.size() || unit_at(c.in, r.taken, order) != tavrel::end_mark))
    c.breaks("stops at a 001A unit only in front of one");
  if (!r.stopped_at_1Ah && c.out.size() >= c.in.size() && r.taken != (c.in.size() & ~1U))
    c.breaks("takes every whole unit of the block when the room is as large");
  if (!r.stopped_at_1Ah && r.taken == 0) c.breaks("takes at least one unit where it has room");
  std::size_t w = 0;
  for (std::size_t i = 0; i < r.taken; i += 2) {
    const unsigned unit = unit_at(c.in, i, order);
    if (unit == tavrel::end_mark) c.breaks("never takes a 001A unit");
    if (unit == '"') continue;
    if (w == r.written || unit_at(c.out, w, order) != unit_rule(unit))
      c.breaks("writes the units it takes by the unit rule");
    w += 2;
  }
  if (w != r.written) c.breaks("writes the units it takes by the unit rule");
}

Bytes in_blocks(const tavrel::KernelChoice& kernel, const Bytes& source, Cut cut,
                std::optional<UnitOrder> order = {}) {
  Bytes converted;
  // Reused from call to call while the size stays; a new size gets a buffer of
  // its own, never a larger one with room behind the block.
  Bytes in;
  Bytes out(cut.room);
  for (std::size_t at = 0; at < source.size();) {
    // A last odd byte is the engine's to pass on, not the kernel's.
    if (order && source.size() - at == 1) {
      converted.push_back(source[at]);
      break;
    }
    const std::size_t n = std::min(cut.block, source.size() - at);
    const auto from = source.begin() + static_cast<std::ptrdiff_t>(at);
    if (in.size() == n) {
      std::copy(from, from + static_cast<std::ptrdiff_t>(n), in.begin());
    } else {
      in = Bytes(from, from + static_cast<std::ptrdiff_t>(n));
    }
    const Call call{kernel, order, cut,
                    in,     out,   order ? kernel.run_units(in, out, *order) : kernel.run(in, out)};
    if (order) {
      check_unit_call(call);
    } else {
      check_call(call);
    }
    converted.insert(converted.end(), out.begin(),
                     out.begin() + static_cast<std::ptrdiff_t>(call.result.written));
    if (call.result.stopped_at_1Ah) break;
    at += call.result.taken;
  }
  return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the block size, the second the smaller room; the rest
  // is the source. Even the shortest input reaches the kernels' code, so that a
  // run from an empty corpus has coverage to start from.
  const std::size_t header = std::min<std::size_t>(size, 2);
  const std::size_t block = 1 + (header > 0 ? data[0] : 0) % 97;
  const std::size_t small_room = 1 + (header > 1 ? data[1] : 0) % block;
  const Bytes source(data + header, data + size);
  const Bytes expected = byte_by_byte(source);
  const std::size_t whole = std::max<std::size_t>(source.size(), 1);
  const Cut cuts[] = {{block, block}, {whole, whole}, {block, small_room}};
  // A unit kernel needs room for one unit at least to get anywhere.
  const auto for_units = [](Cut cut) {
    return Cut{std::max<std::size_t>(cut.block, 2), std::max<std::size_t>(cut.room, 2)};
  };
  const UnitOrder orders[] = {UnitOrder::little_endian, UnitOrder::big_endian};
  const Bytes expected_units[] = {unit_by_unit(source, orders[0]), unit_by_unit(source, orders[1])};
  for (const auto& kernel : tavrel::usable_kernels()) {
    for (const Cut& cut : cuts) {
      const Bytes got = in_blocks(kernel, source, cut);
      if (got != expected)
        broken("the blocks together give the byte rule's output",
               {{"kernel", kernel.name},
                {"cut", std::to_string(cut.block) + " into " + std::to_string(cut.room)},
                {"source", text_of(source)},
                {"got", text_of(got)},
                {"expected", text_of(expected)}});
      for (int o = 0; o < 2; ++o) {
        const Cut unit_cut = for_units(cut);
        const Bytes got_units = in_blocks(kernel, source, unit_cut, orders[o]);
        if (got_units != expected_units[o])
          broken(
              "the blocks together give the unit rule's output",
              {{"kernel", kernel.name},
               {"order", o == 0 ? "little-endian" : "big-endian"},
               {"cut", std::to_string(unit_cut.block) + " into " + std::to_string(unit_cut.room)},
               {"source", text_of(source)},
               {"got", text_of(got_units)},
               {"expected", text_of(expected_units[o])}});
      }
    }
  }
  return 0;
}
