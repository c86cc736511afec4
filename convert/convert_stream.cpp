// The conversion engine. It moves whole blocks through the kernel, yet leaves the
// output and the console model exactly as the byte-at-a-time loop would: the
// percentage only grows, so the value for the last byte of a block covers every
// one that a per-byte loop would have shown before it.
#include "convert/convert_stream.hpp"

#include <algorithm>
#include <string_view>

#include "convert/kernel.hpp"
#include "convert/percentage.hpp"
#include "runtime/interruptions.hpp"

namespace tavrel {
namespace {

constexpr int progress_row = 12;
constexpr int progress_column = 2;
constexpr std::string_view progress_label = "% Completed";
constexpr int closing_column = 14;
constexpr std::string_view closing_text = " 100%              ";

// One input block, all of it unless the source ends at a 1Ah inside it. The
// first block, before the output holds anything, is converted where it lies
// when the file table lets it (a short source: see input_block_in_place). The
// output lags the input by the quotes left out, so a single pass limited to the
// output's room would leave the room a little short of full every time, and
// each shortfall would cost a round of length request and progress line; the
// inner loop fills the room exactly instead. The unread bytes of the block stay
// where they are until the next refill, which only input_block would do.
std::uint64_t convert_input_block(FileTable& files) {
  if (const auto block = files.input_block_in_place(source_file, output_file); !block.empty()) {
    const KernelResult done = convert_block(block, block);
    files.commit_in_place(source_file, output_file, done.taken, done.written);
    return done.taken;
  }
  auto in = files.input_block(source_file);
  std::uint64_t taken = 0;
  while (!in.empty()) {
    const auto out = files.output_room(output_file);
    const KernelResult done = convert_block(in.first(std::min(in.size(), out.size())), out);
    files.consume(source_file, done.taken);
    files.commit(output_file, done.written);
    taken += done.taken;
    in = in.subspan(done.taken);
    if (done.stopped_at_1Ah) break;
  }
  return taken;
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
  std::uint64_t count = 0;
  while (!files.file_at_end(source_file)) {
    count += convert_input_block(files);
    show_progress(con, percentage(count, files.file_length(source_file)));
    display.tick(con);
    check_interruptions();
  }
  show_closing(con);
  files.close_all_files();
  display.show(con);
}

}  // namespace tavrel
