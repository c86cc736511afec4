// The cursor shape, for which ncurses has no call: the sequences that set it,
// in this order of preference:
//   TERM=linux            ESC [ ? 6 c (block), ESC [ ? 2 c (underline), ESC [ ? 0 c (default)
//   terminfo Ss (DECSCUSR) Ss(1) (blinking block), Ss(3) (blinking underline), Se (default),
//                         or Ss(0) where there is no Se
// and none on other terminals.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// Each empty where the terminal has no way to set the shape.
struct ShapeSequences {
  std::string block;
  std::string underline;
  std::string reset;
};

// For the terminal type term, whose terminfo entry is the current one.
ShapeSequences shape_sequences(std::string_view term);

}  // namespace tavrel
