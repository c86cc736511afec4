// The conversion engine alone, as the program runs it headless: the current
// folder as drive C:, file 1 and file 2 opened by name, no display. For timing
// the engine where the whole program is not at hand.
//   convert_driver SOURCE OUTPUT
#include <cstdio>

#include "convert/convert_stream.hpp"
#include "runtime/fatal.hpp"

int main(int argc, char** argv) {
  using namespace tavrel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: convert_driver SOURCE OUTPUT\n");
    return 2;
  }
  Console con;
  FileTable files(".");
  NoDisplay display;
  try {
    files.open_file(argv[1], 1, FileMode::sequential_input);
    files.open_file(argv[2], 2, FileMode::sequential_output);
    convert_stream(con, files, display);
  } catch (const Ending& ending) {
    std::fprintf(stderr, "convert_driver: %.*s\n",
                 static_cast<int>(error_message(ending.number).size()),
                 error_message(ending.number).data());
    return exit_code_for(ending);
  }
  return 0;
}
