// The conversion engine. It moves whole blocks through the kernel, yet leaves the
// output and the console model exactly as the byte-at-a-time loop would: the
// percentage only grows, so the value for the last byte of a block covers every
// one that a per-byte loop would have shown before it.
#include "convert/convert_stream.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "convert/kernel.hpp"
#include "convert/percentage.hpp"
#include "runtime/endings/interruptions.hpp"

namespace tavrel {
namespace {

constexpr int progress_row = 12;
constexpr int progress_column = 2;
constexpr std::string_view progress_label = "% Completed";
constexpr int closing_column = 14;
constexpr std::string_view closing_text = " 100%              ";

// What a block gave: the source bytes taken, those of the block left, and
// whether the kernel stopped at the source's end mark.
struct BlockTaken {
  std::uint64_t bytes = 0;
  std::size_t left = 0;
  bool at_end_mark = false;
};

// The block through the kernel while a whole unit of it (unit bytes) is left.
// The output lags the input by the quotes left out, so a single pass limited
// to the output's room would leave the room a little short of full every time,
// and each shortfall would cost a round of length request and progress line;
// this fills the room exactly instead. The unread bytes of the block stay where
// they are until the next refill, which only input_block would do.
template <class Kernel>
BlockTaken convert_into_rooms(FileTable& files, std::span<const std::uint8_t> in, std::size_t unit,
                              Kernel kernel) {
  BlockTaken taken;
  while (in.size() >= unit) {
    const auto out = files.output_room(output_file);
    const KernelResult done = kernel(in.first(std::min(in.size(), out.size())), out);
    files.consume(source_file, done.taken);
    files.commit(output_file, done.written);
    taken.bytes += done.taken;
    in = in.subspan(done.taken);
    if (done.stopped_at_1Ah) {
      taken.at_end_mark = true;
      break;
    }
  }
  taken.left = in.size();
  return taken;
}

// One input block, all of it unless the source ends at a 1Ah inside it. The
// first block, before the output holds anything, is converted where it lies
// when the file table lets it (a short source: see input_block_in_place).
BlockTaken convert_input_block(FileTable& files) {
  if (const auto block = files.input_block_in_place(source_file, output_file); !block.empty()) {
    const KernelResult done = convert_block(block, block);
    files.commit_in_place(source_file, output_file, done.taken, done.written);
    return {done.taken, block.size() - done.taken, done.stopped_at_1Ah};
  }
  return convert_into_rooms(files, files.input_block(source_file), 1,
                            [](auto in, auto out) { return convert_block(in, out); });
}

// A source that starts with a UTF-16 byte-order mark is converted by code unit
// in its order; every other one by the byte rule, whichever reads bring its
// first two bytes.
std::optional<UnitOrder> unit_order_of_source(FileTable& files) {
  const auto in = files.input_block_at_least(source_file, 2);
  if (in.size() < 2) return std::nullopt;
  if (in[0] == 0xFF && in[1] == 0xFE) return UnitOrder::little_endian;
  if (in[0] == 0xFE && in[1] == 0xFF) return UnitOrder::big_endian;
  return std::nullopt;
}

// The byte a block ends with when a unit is cut by the block's end: it makes
// one unit with the first byte of the next block, or it is the source's last
// byte, which passes unchanged.
BlockTaken convert_split_unit(FileTable& files, UnitOrder order) {
  std::array<std::uint8_t, 2> unit{files.input_block(source_file)[0], 0};
  files.consume(source_file, 1);
  const auto next = files.input_block(source_file);
  if (next.empty()) {
    files.write_file_text(output_file, std::string_view(reinterpret_cast<char*>(unit.data()), 1));
    return {1};
  }
  unit[1] = next[0];
  files.consume(source_file, 1);
  std::array<std::uint8_t, 2> converted{};
  const KernelResult done = convert_units(unit, converted, order);
  files.write_file_text(output_file,
                        std::string_view(reinterpret_cast<char*>(converted.data()), done.written));
  return {done.taken, 0, done.stopped_at_1Ah};
}

// One input block of a UTF-16 source, as convert_input_block does for bytes.
// The 001A unit that ends the source is noted here: the file table's own end
// is at a 1Ah byte, which in such a source may be half of another unit. The
// room always holds whole units: only the last odd byte of a source is written
// alone, and nothing comes after it.
BlockTaken convert_input_units(FileTable& files, UnitOrder order) {
  const BlockTaken block =
      convert_into_rooms(files, files.input_block(source_file), 2,
                         [order](auto in, auto out) { return convert_units(in, out, order); });
  if (block.at_end_mark || block.left != 1) return block;
  const BlockTaken split = convert_split_unit(files, order);
  return {block.bytes + split.bytes, 0, split.at_end_mark};
}

void show_closing(Console& con) {
  move_cursor(con, progress_row, closing_column);
  write_text(con, closing_text, true);
}

}  // namespace

void show_progress(Console& con, int percent) {
  move_cursor(con, progress_row, progress_column);
  write_text(con, progress_label, false);
  write_text(con, percentage_text(percent), true);
}

void convert_stream(Console& con, FileTable& files, Display& display) {
  const std::optional<UnitOrder> order = unit_order_of_source(files);
  bool ended_at_unit = false;  // a UTF-16 source ended in front of its 001A unit
  const auto at_end = [&] {
    return order ? ended_at_unit || files.input_block(source_file).empty()
                 : files.file_at_end(source_file);
  };
  std::uint64_t count = 0;
  while (!at_end()) {
    const BlockTaken block =
        order ? convert_input_units(files, *order) : convert_input_block(files);
    ended_at_unit = block.at_end_mark;
    // A UTF-16 block can start with the 001A unit; then nothing was taken and
    // the percentage already stands.
    if (block.bytes == 0) continue;
    count += block.bytes;
    show_progress(con, percentage(count, files.file_length(source_file)));
    display.tick(con);
    check_interruptions();
  }
  show_closing(con);
  files.close_all_files();
  display.show(con);
}

}  // namespace tavrel
