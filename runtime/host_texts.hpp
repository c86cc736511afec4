// The texts that differ from host to host: what --help says, the spelling the
// host's own users ask for help with, the line a console of the program's own
// shows before it closes, and the words the hints put in the host's terms. One table per host, both
// built on every host so that each is tested everywhere; the backend says which one is this host's.
#pragma once

#include <string_view>

namespace tavrel {

struct HostTexts {
  std::string_view help;
  // Asks for the help too, beside --help; empty where the host has none.
  std::string_view help_switch;
  // Said at the end where the console closes with the program.
  std::string_view close_prompt;
  // The program as the host's users start it.
  std::string_view command;
  // Why a file is refused to the user (75), by this host's rules only.
  std::string_view refused;
};

const HostTexts& posix_texts();
const HostTexts& windows_texts();

// This host's table.
const HostTexts& host_texts();

}  // namespace tavrel
