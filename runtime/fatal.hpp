// The one way out of a run: failures with their numbers, the normal end, and the
// report text. Every failure is raised where it happens and travels, as an Ending,
// to the single place in main that closes up and exits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrel {

using ErrorNumber = std::uint16_t;

// Failures the program's own operations raise, and the start-up class.
enum Error : ErrorNumber {
  illegal_function_call = 5,
  out_of_memory = 7,
  device_fault = 25,
  file_not_found = 53,
  file_already_open = 55,
  device_io_error = 57,
  disk_full = 61,
  bad_record_number = 63,
  bad_file_name = 64,
  too_many_files = 67,
  device_unavailable = 68,
  permission_denied = 70,
  disk_not_ready = 71,
  disk_media_error = 72,
  path_file_access_error = 75,
  path_not_found = 76,
  out_of_stack_space = 0x9007,
  startup_dos_version = 0x9800,
  startup_initialization = 0x9801,
  startup_out_of_memory = 0x9802,
  startup_memory_arena = 0x9803,
  startup_far_heap = 0x9804,
};

// Numbers at and above this one are start-up failures: no location, no key prompt.
inline constexpr ErrorNumber first_startup_error = 0x9800;

// Two 16-bit numbers naming the statement that raised a failure.
struct Location {
  std::uint16_t first = 0;   // which source file
  std::uint16_t second = 0;  // which line in it
};

// Where a failure is raised. The compiler's builtins, as default arguments, give
// the raising call's own file and line on every compiler the project builds with
// (some of them lack std::source_location).
struct RaisedAt {
  const char* file;
  unsigned line;
};

Location location_of(const RaisedAt& where);

// Thrown to end the run. Deliberately not a std::exception, so that no handler
// meant for library errors can swallow it on the way to main.
struct Ending {
  enum class Reason { normal_end, failure, keys_ran_out, signal };
  Reason reason = Reason::normal_end;
  ErrorNumber number = 0;  // for a failure
  Location where;          // for a failure below the start-up class
  int signal_number = 0;   // for a signal
};

[[noreturn]] void raise_error(ErrorNumber number,
                              RaisedAt where = {__builtin_FILE(), __builtin_LINE()});
[[noreturn]] void end_program();
[[noreturn]] void end_keys_ran_out();
[[noreturn]] void end_on_signal(int signal_number);

// The message table: keyed by message number (1000h + n for operation failures).
std::string_view message_text(std::uint16_t message_number);
// The numbers of the texts that are no failure's own.
namespace message {
inline constexpr std::uint16_t unprintable_error = 0x10FF;  // for a failure with no text
inline constexpr std::uint16_t key_prompt = 0x8007;
// The report's fixed pieces, in the order they are written.
inline constexpr std::uint16_t report_in = 0x8008;
inline constexpr std::uint16_t report_module = 0x800B;
inline constexpr std::uint16_t report_at_address = 0x800C;
}  // namespace message
// The message a failure number is reported with ("Unprintable error" when it has none).
std::string_view error_message(ErrorNumber number);

// The report exactly as written to standard output: CR LF, message, location, CR LF.
std::string report_text(ErrorNumber number, Location where);
// The same, handed to put piece by piece with nothing allocated, so that it can
// be said when memory has run out.
void write_report(ErrorNumber number, Location where,
                  const std::function<void(std::string_view)>& put);
// The key prompt's text, without its line ends.
std::string_view key_prompt_text();

// Exit status for how a run ended: 0 only for the normal end.
int exit_code_for(const Ending& ending);

}  // namespace tavrel
