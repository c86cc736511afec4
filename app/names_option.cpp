// --names: the start folder listed with the 8.3 name of each entry.
#include "app/names_option.hpp"

#include <clocale>
#include <string>

#include "app/option_answers.hpp"
#include "app/options.hpp"
#include "runtime/endings/caught.hpp"
#include "runtime/endings/error_line.hpp"
#include "runtime/endings/messages.hpp"
#include "runtime/host/host.hpp"
#include "runtime/host/host_files.hpp"
#include "runtime/names/short_names.hpp"

namespace tavrel {

int list_names() {
  // Only the order of names, so that the listing reads as ls would show it.
  std::setlocale(LC_COLLATE, "");
  std::string listing;
  const Caught end =
      attempt([&listing] { listing = names_listing(short_names(HostFolder(".").entries())); });
  if (end.fault) {
    write_standard_error(error_line(*end.fault));
    return 1;
  }
  if (end.ending.reason == Ending::Reason::normal_end) return print_option_text(listing);
  write_standard_error(said_line("the start folder cannot be listed: " +
                                 std::string(error_message(end.ending.number))));
  return exit_code_for(end.ending);
}

}  // namespace tavrel
