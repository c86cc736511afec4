// The keys typed on the terminal (through ncurses and the key table), standard
// input as the pipe piped keys are read from, and the one blocking wait they
// share; all in keys.cpp.
#pragma once

#include <memory>

#include "runtime/keys/keyboard.hpp"
#include "runtime/keys/piped_keys.hpp"
#include "runtime/posix/key_table.hpp"

namespace tavrel {

// The keys typed on the terminal whose ncurses screen is the current one; tty
// is its descriptor, waited on between keys. A hang-up ends the run (SIGHUP),
// a signal during a wait through check_interruptions.
std::unique_ptr<KeySource> terminal_keys(int tty, ScreenKeyHooks hooks);

// Standard input as the pipe of piped keys (see PipedKeys).
std::unique_ptr<KeyPipe> stdin_pipe();

// How piped keys are read in the user's locale: UTF-8 where the character type
// (LC_CTYPE, as LC_ALL, LC_CTYPE and LANG set it) is UTF-8. Sets that category
// of the program's locale from the environment, as the terminal does.
PipedText piped_text_of_locale();

enum class Wakeup { input, hung_up, interrupted };

// Sleeps in the kernel until fd is readable or hung up, a signal's wake-up pipe
// is readable, or a signal interrupts (a window resize among them). Callers
// loop and look again; a pipe whose writer has gone may still hold bytes.
Wakeup wait_for_input(int fd);

// Whether fd has something to read right now.
bool input_ready(int fd);

}  // namespace tavrel
