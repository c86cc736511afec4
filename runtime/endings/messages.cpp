// The message table, written once. Operation failures are keyed 1000h + n; the
// report's fixed pieces and the start-up class are keyed by their own numbers.
#include <algorithm>
#include <array>

#include "runtime/endings/messages.hpp"

namespace tavrel {
namespace {

// Turns a number into its fixed text by a linear search of one constant table. error_message maps
// a failure number to a table key and passes it to message_text, which the report's fixed pieces
// and key_prompt_text reach with keys of their own. A key with no entry gets the unprintable text.
// Nothing is allocated, and the views returned point at string literals, so they stay valid for
// the whole run.
struct Message {
  std::uint16_t number;
  std::string_view text;
};

constexpr std::uint16_t operation(ErrorNumber n) { return static_cast<std::uint16_t>(0x1000 + n); }

// The search takes the first match, so the order is free, but a repeated key would hide the later
// entry.
constexpr std::array messages{
    Message{operation(illegal_function_call), "Illegal function call"},
    Message{operation(out_of_memory), "Out of memory"},
    Message{operation(device_fault), "Device fault"},
    Message{operation(file_not_found), "File not found"},
    Message{operation(file_already_open), "File already open"},
    Message{operation(device_io_error), "Device I/O error"},
    Message{operation(disk_full), "Disk full"},
    Message{operation(bad_record_number), "Bad record number"},
    Message{operation(bad_file_name), "Bad file name"},
    Message{operation(too_many_files), "Too many files"},
    Message{operation(device_unavailable), "Device unavailable"},
    Message{operation(permission_denied), "Permission denied"},
    Message{operation(disk_not_ready), "Disk not ready"},
    Message{operation(disk_media_error), "Disk-media error"},
    Message{operation(path_file_access_error), "Path/File access error"},
    Message{operation(path_not_found), "Path not found"},
    Message{message::unprintable_error, "Unprintable error"},
    Message{message::key_prompt, "Hit any key to return to system"},
    Message{message::report_in, " in "},
    Message{message::report_module, "module "},
    Message{message::report_at_address, " at address "},
    Message{out_of_stack_space, "Out of stack space"},
    Message{startup_dos_version, "Requires DOS 2.10 or later"},
    Message{startup_initialization, "Error during run-time initialization"},
    Message{startup_out_of_memory, "Out of memory"},
    Message{startup_memory_arena, "DOS memory-arena error"},
    Message{startup_far_heap, "Far heap corrupt"},
};

}  // namespace

std::string_view message_text(std::uint16_t message_number) {
  auto found = std::find_if(messages.begin(), messages.end(),
                            [&](const Message& m) { return m.number == message_number; });
  if (found == messages.end()) {
    // This ends only because the table holds an entry for unprintable_error; without that entry
    // the call would recurse without end.
    return message_text(message::unprintable_error);
  }
  return found->text;
}

std::string_view error_message(ErrorNumber number) {
  // Numbers up to 255 move to 1000h + n, so 53 is looked up as 1035h; larger ones, such as 9007h,
  // are keys already. 255 becomes 10FFh, the unprintable entry's own key.
  return message_text(number <= 255 ? operation(number) : number);
}

std::string_view key_prompt_text() { return message_text(message::key_prompt); }

}  // namespace tavrel
