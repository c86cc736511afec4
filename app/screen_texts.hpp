// The fixed texts of the screen, with where each stands.
#pragma once

#include <array>
#include <string_view>

namespace tavrel::screen {

struct PlacedText {
  int row;
  int column;
  std::string_view text;
};

// Written with a line end after each.
inline constexpr std::array<PlacedText, 4> opening_lines{{
    {2, 2, "Tavrel Version 4.00"},
    {3, 2, "Written and shared freely by the tavrel developers"},
    {5, 2, "This filter will remove double quotes and convert commas to Tabs"},
    {6, 2, "So Worksheets and Database files can be imported into Ventura DTP."},
}};

// The prompts stand without a line end, so each field is drawn on its prompt's row.
inline constexpr PlacedText path_prompt{8, 2, "Path: "};
inline constexpr PlacedText source_prompt{9, 2, "Source File: "};
inline constexpr PlacedText output_prompt{10, 2, "Output File: "};
inline constexpr PlacedText in_process{11, 2, "Conversion in process"};
inline constexpr PlacedText thank_you{15, 2, "Thank you for using a shareware product!"};

struct FieldColumns {
  int first;
  int last;
};
inline constexpr FieldColumns path_field{15, 36};
inline constexpr FieldColumns name_field{15, 26};

// The folder both files are looked for in until the user edits it.
inline constexpr std::string_view default_path = "C:\\";
// Where the cursor rests at the normal end: column 5 of the row below the thank-you line.
inline constexpr int final_column = 5;

}  // namespace tavrel::screen
