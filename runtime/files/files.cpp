// The table of numbered files: block buffers, the end at 1Ah, replace on first
// write, and the checks that keep an output from ever being an open file. The
// host calls themselves are the backend's (host_files.hpp); an output's full blocks are
// written in line or by its own thread (block_writer) while the next one fills.
#include "runtime/files/files.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/files/block_writer.hpp"
#include "runtime/files/end_mark.hpp"
#include "runtime/host/host_files.hpp"
#include "runtime/names/full_name.hpp"

namespace tavrel {

// Past 1 MiB the blocks stop fitting the caches (bench/RESULTS.md).
const std::size_t block_size = std::size_t{1} << 20;

namespace {

// The smallest buffer: one page. Fresh pages cost more than a copy of them, so a
// small source gets a buffer its own size instead of a full block.
constexpr std::size_t page_size = 4096;

constexpr int highest_number = 255;

struct OpenFile {
  FileMode mode;
  HostHandle fd;
  std::string full_name;            // as opened: a second open for output compares it byte for byte
  FileIdentity identity;            // ... and then this, so that no other name gets past
  BlockBuffer buffer;               // the one being filled or read
  std::size_t capacity;             // of the buffer: block_size, or less
  std::int64_t length_at_open;      // input: what the buffer was sized to
  BlockBuffer spare = nullptr;      // output: the one a writer thread may hold
  BlockBuffer spare2 = nullptr;     // ... and the one handed over before
  std::size_t held = 0;             // bytes in the buffer
  std::size_t next = 0;             // input: the next byte to deliver
  bool end_flag = false;            // input: nothing left to deliver; stays set
  bool physical_end = false;        // input: a read gave no bytes, so none is tried again
  std::uint64_t bytes_read = 0;     // input: by every read so far
  std::int64_t longest_length = 0;  // input: the most any length request gave
  bool cut_pending = false;         // output: the old file is not cut yet
  // Output: owns the pending truncation. Last, so that it is stopped before the
  // buffers and the descriptor it uses go.
  std::unique_ptr<BlockWriter> writer = nullptr;
};

// A buffer of `size` bytes, or none when memory has run out; a source's, when it holds it whole.
BlockBuffer new_buffer(std::size_t size = block_size, std::int64_t source_length = -1) {
  const bool whole = source_length >= 0 && static_cast<std::uint64_t>(source_length) <= size;
  return new_block_buffer(size, whole);
}

// A buffer for `length` bytes and one more, in whole pages, up to a block: one read reaches
// the end of a file of that length, and a read that fills the buffer says it has grown since.
std::size_t buffer_size_for(std::int64_t length) {
  if (length < 0 || static_cast<std::uint64_t>(length) >= block_size) return block_size;
  const std::size_t pages = static_cast<std::size_t>(length) / page_size + 1;
  return pages * page_size;
}

bool valid_number(int number) { return number >= 1 && number <= highest_number; }

}  // namespace

struct FileTable::State {
  HostFolder drive_c;
  BlockWriting writing;
  // [0] is never used. Slots of pointers: the table is made at start, and slots
  // holding whole files would be 40 KiB of memory to clear there.
  std::array<std::unique_ptr<OpenFile>, highest_number + 1> files;

  State(HostFolder drive, BlockWriting writing) : drive_c(std::move(drive)), writing(writing) {}

  OpenFile& opened(int number) {
    if (!valid_number(number) || !files[number]) raise_error(illegal_function_call);
    return *files[number];
  }

  OpenFile& opened(int number, FileMode mode) {
    OpenFile& file = opened(number);
    if (file.mode != mode) raise_error(illegal_function_call);
    return file;
  }

  // A failed request closes its file before the failure is raised: what was
  // written stays, and closing everything later cannot fail on it again.
  [[noreturn]] void fail(int number, HostError error, FileStep step,
                         RaisedAt where = {__builtin_FILE(), __builtin_LINE()}) {
    files[number].reset();
    raise_host_error(error, step, where);
  }

  void refill(int number, OpenFile& file) {
    if (file.physical_end) return;
    if (file.held == file.capacity) grow(number, file);
    const auto got = read_some(drive_c, file.fd, {file.buffer.get(), file.capacity});
    if (got.error) fail(number, got.error, FileStep::read);
    file.held = got.bytes;
    file.next = 0;
    file.bytes_read += got.bytes;
    file.physical_end = got.bytes == 0;
    if (file.physical_end) refuse_shrunk_source(number, file);
  }

  // Reads after the bytes held, keeping them, until `least` are unread or the
  // source ends.
  void read_on(int number, OpenFile& file, std::size_t least) {
    if (file.next > 0) {
      std::memmove(file.buffer.get(), file.buffer.get() + file.next, file.held - file.next);
      file.held -= file.next;
      file.next = 0;
    }
    while (file.held < least && !file.physical_end) {
      if (file.held == file.capacity) grow(number, file);
      if (file.held == file.capacity) return;
      const auto got =
          read_some(drive_c, file.fd, {file.buffer.get() + file.held, file.capacity - file.held});
      if (got.error) fail(number, got.error, FileStep::read);
      file.held += got.bytes;
      file.bytes_read += got.bytes;
      file.physical_end = got.bytes == 0;
      if (file.physical_end) refuse_shrunk_source(number, file);
    }
  }

  // A source cut below what was read of it ends where it is, never as a whole
  // conversion. One whose length was never above that (a file of /proc, whose
  // length is 0) ends normally.
  void refuse_shrunk_source(int number, OpenFile& file) {
    const auto length = length_of(drive_c, file.fd);
    if (length.error) fail(number, length.error, FileStep::position);
    const auto now = static_cast<std::uint64_t>(length.bytes);
    if (now < file.bytes_read && length.bytes < file.longest_length) {
      files[number].reset();
      raise_error(device_io_error);
    }
  }

  // The buffer goes to the writer, which applies the pending truncation first,
  // so an existing file is replaced and never partly overwritten. Overlapped,
  // filling goes on in the buffer handed over two hand-offs ago, which the
  // writer thread has finished with by then, and a failed write of an earlier
  // block is raised here, before anything more is handed over.
  void hand_over(int number, OpenFile& file) {
    if (HostError error = file.writer->hand_over({file.buffer.get(), file.held})) {
      fail(number, error, FileStep::write);
    }
    if (file.writer->overlapped()) {
      std::swap(file.buffer, file.spare);
      std::swap(file.spare, file.spare2);
    }
    file.held = 0;
    file.cut_pending = false;
  }

  // A buffer sized to a file that turned out longer becomes a full block. An
  // output's bytes move along, so that its blocks go out exactly where a full
  // block buffer would have sent them.
  void grow(int number, OpenFile& file) {
    if (file.capacity == block_size) return;
    BlockBuffer bigger = new_buffer();
    if (!bigger) fail_to_start(number);
    std::memcpy(bigger.get(), file.buffer.get() + file.next, file.held - file.next);
    file.held -= file.next;
    file.next = 0;
    file.buffer = std::move(bigger);
    file.capacity = block_size;
  }

  // Everything written so far is on disk afterwards, or its failure raised.
  void write_out(int number, OpenFile& file) {
    hand_over(number, file);
    if (HostError error = file.writer->wait_idle()) fail(number, error, FileStep::write);
  }

  // The writer refers to the descriptor in its slot, so it starts only once the
  // file has its place in the table.
  void start_writer(int number, bool cut_first, bool overlapped) {
    OpenFile& file = *files[number];
    if (overlapped) {
      file.spare = new_buffer(file.capacity);
      file.spare2 = new_buffer(file.capacity);
      if (!file.spare || !file.spare2) fail_to_start(number);
    }
    try {
      file.writer = std::make_unique<BlockWriter>(drive_c, file.fd, cut_first, overlapped);
    } catch (const std::system_error&) {
      fail_to_start(number);
    }
  }

  [[noreturn]] void fail_to_start(int number) {
    files[number].reset();
    raise_error(out_of_memory);
  }

  // The longest open source as it was opened, -1 for none: a conversion writes
  // no more than it reads.
  std::int64_t longest_source() const {
    std::int64_t longest = -1;
    for (const auto& file : files) {
      if (file && file->mode == FileMode::sequential_input) {
        longest = std::max(longest, file->length_at_open);
      }
    }
    return longest;
  }

  // An input's buffer holds the whole of a short source. An output's holds what
  // the longest source converts to and is written in line, since a writer thread
  // costs more to start than one block takes to write; with no source open, or
  // one longer than a block, it is a full block, overlapped where the table says.
  // Asked to overlap every output, the table gives each one full blocks.
  struct Buffering {
    std::size_t capacity;
    bool overlapped;
    std::int64_t length = -1;  // input: the file's length now
  };

  Buffering buffering_for(FileMode mode, const HostHandle& fd) const {
    if (mode == FileMode::sequential_input) {
      const auto length = length_of(drive_c, fd);
      if (length.error) raise_host_error(length.error, FileStep::position);
      return {buffer_size_for(length.bytes), false, length.bytes};
    }
    if (writing == BlockWriting::overlapped) return {block_size, true};
    const std::int64_t longest = longest_source();
    if (longest < 0 || static_cast<std::uint64_t>(longest) > block_size) {
      // The host is asked here, when such an output opens: most runs open none.
      return {block_size,
              writing == BlockWriting::by_usable_cpus && writer_thread_can_overlap(drive_c)};
    }
    return {buffer_size_for(longest), false};
  }

  void refuse_same_file(std::string_view full, const FileIdentity* identity) const {
    for (const auto& file : files) {
      if (!file) continue;
      if (file->full_name == full || (identity && file->identity == *identity)) {
        raise_error(file_already_open);
      }
    }
  }
};

FileTable::FileTable(HostFolder drive_c, BlockWriting writing)
    : state_(std::make_unique<State>(std::move(drive_c), writing)) {}

// Without close_all_files the partly filled buffers are dropped: only a close
// sends them out. A block already handed to a writer is finished first: the program
// went on as if it were on disk, and a write under way cannot be taken back anyway,
// so the file keeps a true prefix of what was written. That wait is two blocks at most.
FileTable::~FileTable() = default;

bool FileTable::is_open(int number) const {
  return valid_number(number) && state_->files[number] != nullptr;
}

void FileTable::open_file(std::string_view name, int number, FileMode mode) {
  if (!valid_number(number)) raise_error(illegal_function_call);
  if (state_->files[number]) raise_error(file_already_open);
  const bool output = mode == FileMode::sequential_output;

  std::string full = full_name(name, state_->drive_c.current_folders());
  if (output) state_->refuse_same_file(full, nullptr);
  HostFile host = state_->drive_c.open(full, mode);
  // Names can differ and still reach the source; the device and inode cannot.
  // This comes before the lock, which would only say "Permission denied".
  if (output) state_->refuse_same_file(full, &host.identity);
  // The mode is checked here and not left to the open, which root passes.
  if (output && host.read_only && !host.created) raise_error(path_file_access_error);
  if (HostError error = lock_file(state_->drive_c, host.fd, mode)) {
    raise_host_error(error, FileStep::lock);
  }
  if (!output) advise_sequential(state_->drive_c, host.fd);

  const auto buffering = state_->buffering_for(mode, host.fd);
  BlockBuffer buffer = new_buffer(buffering.capacity, buffering.length);
  if (!buffer) raise_error(out_of_memory);
  state_->files[number] =
      std::make_unique<OpenFile>(OpenFile{mode, std::move(host.fd), std::move(full), host.identity,
                                          std::move(buffer), buffering.capacity, buffering.length});
  if (output) {
    state_->files[number]->cut_pending = !host.created;
    state_->start_writer(number, !host.created, buffering.overlapped);
  }
}

bool FileTable::file_at_end(int number) {
  OpenFile& file = state_->opened(number, FileMode::sequential_input);
  if (file.end_flag) return true;
  if (file.next == file.held) state_->refill(number, file);
  if (file.next == file.held || file.buffer[file.next] == end_mark) file.end_flag = true;
  return file.end_flag;
}

std::string FileTable::read_bytes(int number, std::size_t count) {
  std::string bytes;
  while (bytes.size() < count) {
    const auto block = input_block(number);
    if (block.empty()) break;  // callers ask file_at_end first; past the end there is nothing
    const std::size_t take = std::min(block.size(), count - bytes.size());
    bytes.append(reinterpret_cast<const char*>(block.data()), take);
    consume(number, take);
  }
  return bytes;
}

std::span<const std::uint8_t> FileTable::input_block(int number) {
  OpenFile& file = state_->opened(number, FileMode::sequential_input);
  if (file.next == file.held) state_->refill(number, file);
  return {file.buffer.get() + file.next, file.held - file.next};
}

std::span<const std::uint8_t> FileTable::input_block_at_least(int number, std::size_t least) {
  OpenFile& file = state_->opened(number, FileMode::sequential_input);
  if (file.held - file.next < least) state_->read_on(number, file, least);
  return {file.buffer.get() + file.next, file.held - file.next};
}

void FileTable::consume(int number, std::size_t count) {
  OpenFile& file = state_->opened(number, FileMode::sequential_input);
  if (count > file.held - file.next) raise_error(illegal_function_call);
  file.next += count;
}

void FileTable::write_file_text(int number, std::string_view text) {
  while (!text.empty()) {
    const auto room = output_room(number);
    const std::size_t put = std::min(room.size(), text.size());
    std::memcpy(room.data(), text.data(), put);
    commit(number, put);
    text.remove_prefix(put);
  }
}

std::span<std::uint8_t> FileTable::output_room(int number) {
  OpenFile& file = state_->opened(number, FileMode::sequential_output);
  // Only a byte that finds the buffer full sends it out: a buffer that is
  // exactly full stays in memory until then, or until the close.
  if (file.held == file.capacity) state_->grow(number, file);
  if (file.held == block_size) state_->hand_over(number, file);
  return {file.buffer.get() + file.held, file.capacity - file.held};
}

void FileTable::commit(int number, std::size_t count) {
  OpenFile& file = state_->opened(number, FileMode::sequential_output);
  if (count > file.capacity - file.held) raise_error(illegal_function_call);
  file.held += count;
}

// The output never overtakes the input: it writes no more than it has read.
std::span<std::uint8_t> FileTable::input_block_in_place(int input, int output) {
  OpenFile& in = state_->opened(input, FileMode::sequential_input);
  const OpenFile& out = state_->opened(output, FileMode::sequential_output);
  if (in.next == in.held) state_->refill(input, in);
  if (in.next != 0 || out.held != 0 || out.writer->overlapped()) return {};
  return {in.buffer.get(), in.held};
}

void FileTable::commit_in_place(int input, int output, std::size_t taken, std::size_t written) {
  OpenFile& in = state_->opened(input, FileMode::sequential_input);
  OpenFile& out = state_->opened(output, FileMode::sequential_output);
  if (in.next != 0 || out.held != 0 || out.writer->overlapped() || taken > in.held ||
      written > taken) {
    raise_error(illegal_function_call);
  }
  if (taken < in.held) in.end_flag = true;
  std::swap(in.buffer, out.buffer);
  std::swap(in.capacity, out.capacity);
  out.held = written;
  in.held = 0;
}

std::int64_t FileTable::file_length(int number) {
  OpenFile& file = state_->opened(number);
  if (file.mode == FileMode::sequential_output) state_->write_out(number, file);
  const auto length = length_of(state_->drive_c, file.fd);
  if (length.error) state_->fail(number, length.error, FileStep::position);
  file.longest_length = std::max(file.longest_length, length.bytes);
  return length.bytes;
}

void FileTable::close_all_files(ClosingAfter outcome) {
  for (int number = 1; number <= highest_number; ++number) {
    auto& slot = state_->files[number];
    if (!slot) continue;
    const bool keep_old = outcome == ClosingAfter::ended_early && slot->cut_pending;
    if (slot->mode == FileMode::sequential_output && !keep_old) {
      state_->write_out(number, *slot);
      slot->writer.reset();
    }
    const HostError error = close_file(state_->drive_c, slot->fd);
    slot.reset();
    if (error) raise_host_error(error, FileStep::close);
  }
}

}  // namespace tavrel
