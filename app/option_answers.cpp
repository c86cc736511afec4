#include "app/option_answers.hpp"

#include "app/names_option.hpp"
#include "runtime/run_host.hpp"

namespace tavrel {

int answer(Option option) {
  switch (option) {
    case Option::help: write_standard_output(help_text()); return 0;
    case Option::version: write_standard_output(version_line()); return 0;
    case Option::names: return list_names();
    case Option::none: break;
  }
  return 0;
}

}  // namespace tavrel
