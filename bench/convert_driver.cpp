// The conversion engine alone, as the program runs it headless: the current
// folder as drive C:, file 1 and file 2 opened by name, no display. For timing
// the engine where the whole program is not at hand, and for timing one way of
// writing the output against the other on the same machine.
//   convert_driver SOURCE OUTPUT [in_line|overlapped]
#include <cstdio>
#include <cstring>

#include "convert/convert_stream.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/endings/messages.hpp"
#include "runtime/host/host_files.hpp"

namespace {

tavrel::BlockWriting writing_named(const char* name) {
  if (std::strcmp(name, "in_line") == 0) return tavrel::BlockWriting::in_line;
  if (std::strcmp(name, "overlapped") == 0) return tavrel::BlockWriting::overlapped;
  return tavrel::BlockWriting::by_usable_cpus;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrel;
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: convert_driver SOURCE OUTPUT [in_line|overlapped]\n");
    return 2;
  }
  Console con;
  FileTable files(HostFolder("."),
                  argc == 4 ? writing_named(argv[3]) : BlockWriting::by_usable_cpus);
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
