// The conversion of the open source (file 1) into the open output (file 2), with
// the progress line on row 12 of the console.
#pragma once

#include <cstdint>

#include "runtime/files/files.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"

namespace tavrel {

// The numbers the main flow opens the two files under.
inline constexpr int source_file = 1;
inline constexpr int output_file = 2;

// Copies file 1 to file 2 by the byte rule, or by UTF-16 code unit where the
// source starts with a byte-order mark, shows the progress (by bytes either
// way), writes the closing " 100%" text and closes all files. The cursor ends at the start of
// row 13. A failing file operation ends the run and does not come back.
void convert_stream(Console& con, FileTable& files, Display& display);

// Row 12 after a byte: "% Completed" from column 2, then the percentage text,
// then a line end.
void show_progress(Console& con, int percent);

}  // namespace tavrel
