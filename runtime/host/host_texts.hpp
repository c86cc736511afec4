// The texts that differ from host to host: what --help says, the spelling the
// host's own users ask for help with, the line a console of the program's own
// shows before it closes, and the words the hints put in the host's terms. One
// table per host, both built on every host so that each is tested everywhere;
// the backend says which one is this host's.
#pragma once

#include <string_view>

namespace tavrel {

struct HostTexts {
  std::string_view help;
  // Asks for the help too, beside --help; empty where the host has none.
  std::string_view help_switch;
  // Said at the end where the console closes with the program.
  std::string_view close_prompt;
  // Hint texts that hold on this host only. Each may hold {width} (the Path
  // field's), {folder} (a folder as the host spells it, from where the program
  // was started), {full} (that folder's full name) and {path} (the Path typed),
  // which the hint fills in; an empty one is not said.
  // A Path that did not fit its field, given from a folder further down.
  std::string_view start_further_down;
  // A Path on a drive other than C:, and a Path that is a host path, where
  // drive C: is the only drive.
  std::string_view another_drive;
  std::string_view host_path;
  // How keys are given to a run without a terminal, as a command line.
  std::string_view piped_keys;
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
