// Numbered sequential files: the program's only access to files. File 1 is the
// source (sequential input), file 2 the output (sequential output). Every failure
// raises its error number; nothing here returns an error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/host/file_mode.hpp"

namespace tavrel {

// How an output's full blocks go to disk.
enum class BlockWriting {
  by_usable_cpus,  // in line where the process may use one CPU, else overlapped
  in_line,         // written by the converting thread itself, before it goes on
  overlapped,      // written by a thread of the output's own while the next block fills
};

// How the run whose files are closed ended.
enum class ClosingAfter { completed, ended_early };

// Drive C: as the backend gives it (host_files.hpp).
class HostFolder;

// The size of each open file's block buffer. Large blocks are what makes a copy
// fast; the byte-level behaviour (replace on first write, end at 1Ah) is the same
// for any size.
extern const std::size_t block_size;

class FileTable {
 public:
  // drive_c stands for drive C:; its current folder is the root. Every call on
  // a file goes through it.
  explicit FileTable(HostFolder drive_c, BlockWriting writing = BlockWriting::by_usable_cpus);
  ~FileTable();  // closes descriptors without writing anything out
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  void open_file(std::string_view name, int number, FileMode mode);
  bool file_at_end(int number);
  std::string read_bytes(int number, std::size_t count);
  void write_file_text(int number, std::string_view text);
  std::int64_t file_length(int number);
  // After a run that failed or was ended by a signal, an output that has
  // not sent out its first block keeps its old contents: its cut never happens.
  void close_all_files(ClosingAfter outcome = ClosingAfter::completed);
  bool is_open(int number) const;

  // Whole blocks for the conversion engine.
  // The unread bytes of the input's block buffer, refilled first when used up;
  // empty only at the physical end. It may hold a 1Ah: the caller stops there.
  std::span<const std::uint8_t> input_block(int number);
  // The same, read on until it holds at least `least` bytes or the source ends:
  // a read may bring fewer bytes than a file has (a network or user-space file
  // system does), and what the first bytes decide must not depend on that.
  std::span<const std::uint8_t> input_block_at_least(int number, std::size_t least);
  void consume(int number, std::size_t count);
  // The free room of the output's block buffer; a full buffer goes to disk first.
  std::span<std::uint8_t> output_room(int number);
  void commit(int number, std::size_t count);

  // A block converted where it was read, for an input whose block buffer holds
  // a whole short source: the output then takes that buffer over instead of
  // filling a fresh one of its own, whose pages would cost more than the
  // conversion. The input's block (refilled first when used up), writable, when
  // none of it has been delivered yet and the output holds nothing and writes in
  // line; empty otherwise.
  std::span<std::uint8_t> input_block_in_place(int input, int output);
  // After the caller has written the first `written` bytes of the output over
  // that block, having taken `taken` of its bytes: the output holds those bytes
  // in the input's buffer, and the input goes on in the output's empty one. A
  // block taken short ends the input there: it stopped at the 1Ah.
  void commit_in_place(int input, int output, std::size_t taken, std::size_t written);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavrel
