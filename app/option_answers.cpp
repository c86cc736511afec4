// The answers to the options, written to standard output.
#include "app/option_answers.hpp"

#include "app/names_option.hpp"
#include "runtime/endings/error_line.hpp"
#include "runtime/host/host.hpp"

namespace tavrel {

int print_option_text(std::string_view text) {
  if (write_standard_output(text)) return 0;
  // Standard output has just failed, so the message goes to standard error.
  write_standard_error(said_line("standard output could not be written"));
  return 1;
}

int answer(Option option) {
  switch (option) {
    case Option::help: return print_option_text(help_text());
    case Option::version: return print_option_text(version_line());
    // The folder is read before anything is printed, so this exit code can also be an error's
    // number.
    case Option::names: return list_names();
    // main starts a run for none and does not call this.
    case Option::none: break;
  }
  return 0;
}

}  // namespace tavrel
