// What a screen shows of the model: the cells in view, the size notice, the
// cursor, its look, and the rows of the final picture.
#include "runtime/screen/screen_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {
namespace {

// 35 characters, so it fits whole in 60 columns, while 20 columns leave "tavrel needs a termi".
constexpr std::string_view notice = "tavrel needs a terminal of 80 by 24";

TEST(SizeNotice, NamesTheScreenAndTheFrameSize) {
  EXPECT_EQ(size_notice("terminal"), notice);
  EXPECT_EQ(size_notice("console window"), "tavrel needs a console window of 80 by 24");
}

struct ViewCase {
  const char* name;
  ScreenSize size;
  int cursor_row, cursor_column;  // the model's, from 1
  bool cursor_visible;
  // what shows
  int rows, columns;
  // From 0, unlike cursor_row: a cursor in row 23 of 23 is on notice row 22 and so does not show.
  std::optional<int> notice_row;
  std::string_view notice_shown;
  std::optional<CursorPlace> cursor;
};

// The limits are tried from both sides: 24 rows are enough and 23 are not; in 60 columns a cursor
// at column 60 shows and one at 61 does not. A cursor in row 25 needs a screen of 25 rows.
const ViewCase view_cases[] = {
    {"TheWholeModel", {25, 80}, 5, 10, true, 25, 80, std::nullopt, "", CursorPlace{4, 9}},
    {"LargerFromTheTopLeft",
     {40, 132},
     25,
     80,
     true,
     25,
     80,
     std::nullopt,
     "",
     CursorPlace{24, 79}},
    {"HiddenCursor", {25, 80}, 5, 10, false, 25, 80, std::nullopt, "", std::nullopt},
    {"TheFrameFitsWithoutRow25",
     {24, 80},
     24,
     80,
     true,
     24,
     80,
     std::nullopt,
     "",
     CursorPlace{23, 79}},
    {"Row25OutOfView", {24, 80}, 25, 1, true, 24, 80, std::nullopt, "", std::nullopt},
    {"NarrowShowsTheNotice", {24, 60}, 3, 60, true, 24, 60, 23, notice, CursorPlace{2, 59}},
    {"CursorRightOfTheView", {24, 60}, 3, 61, true, 24, 60, 23, notice, std::nullopt},
    {"ShortShowsTheNotice", {23, 80}, 22, 1, true, 23, 80, 22, notice, CursorPlace{21, 0}},
    {"CursorOnTheNoticeRow", {23, 80}, 23, 1, true, 23, 80, 22, notice, std::nullopt},
    {"NoticeCutToTheWidth",
     {10, 20},
     1,
     1,
     true,
     10,
     20,
     9,
     notice.substr(0, 20),
     CursorPlace{0, 0}},
};

class View : public ::testing::TestWithParam<ViewCase> {};

TEST_P(View, ShowsWhatFits) {
  const ViewCase& c = GetParam();
  Console con;
  con.row = c.cursor_row;
  con.column = c.cursor_column;
  con.visible = c.cursor_visible;
  const ScreenView view = view_of(con, c.size, notice);
  EXPECT_EQ(view.rows, c.rows);
  EXPECT_EQ(view.columns, c.columns);
  EXPECT_EQ(view.notice_row, c.notice_row);
  EXPECT_EQ(view.notice, c.notice_shown);
  EXPECT_EQ(view.cursor, c.cursor);
}

// GoogleTest takes only letters, digits and underscores in these names, and each once per suite,
// so a new case needs an unused name without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, View, ::testing::ValuesIn(view_cases),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr CursorShape overwrite{6, 7};  // an underline
constexpr CursorShape insert{0, 7};     // a block

struct ShapeStep {
  CursorShape shape;
  bool visible;          // the model's cursor
  // False plays a backend that did not put the look up, so the rule is not told of it.
  bool screen_shows_it;  // the backend put the look on the screen
  CursorLook expected;
};

struct ShapeCase {
  const char* name;
  std::vector<ShapeStep> steps;
};

// The steps of a case share one rule, as its state carries over: a hidden insert shape gives a
// block once a look was shown, and terminal_own when none was.
const ShapeCase shape_cases[] = {
    {"AHiddenCursorLeavesTheUsers",
     {{overwrite, false, true, CursorLook::terminal_own},
      {insert, false, true, CursorLook::terminal_own}}},
    {"TheFirstShownIsTheModelsShape",
     {{overwrite, false, true, CursorLook::terminal_own},
      {overwrite, true, true, CursorLook::underline}}},
    {"AChangeIsShownAndFollowedBack",
     {{overwrite, true, true, CursorLook::underline},
      {insert, true, true, CursorLook::block},
      {overwrite, true, true, CursorLook::underline}}},
    {"OnceShownItIsFollowedWhileHidden",
     {{overwrite, true, true, CursorLook::underline}, {insert, false, true, CursorLook::block}}},
    {"ALookNotShownLeavesTheUsersWhileHidden",
     {{overwrite, true, false, CursorLook::underline},
      {insert, false, true, CursorLook::terminal_own}}},
};

class ShapeRule : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeRule, KeepsTheUsersShapeUntilTheCursorIsFirstShown) {
  CursorShapeRule rule;
  int step = 0;
  for (const ShapeStep& s : GetParam().steps) {
    const CursorLook look = rule.look(s.shape, s.visible);
    EXPECT_EQ(look, s.expected) << "step " << step++;
    // This is the backend's part: shown() is called after the look is on the screen, and not for
    // terminal_own, which puts up nothing of the model's.
    if (look != CursorLook::terminal_own && s.screen_shows_it) rule.shown();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeRule, ::testing::ValuesIn(shape_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FinalCase {
  const char* name;
  std::vector<std::pair<int, std::string>> written;  // (row from 1, text at column 1)
  std::vector<std::string> rows;
};

// Lengths are given where the text holds zero bytes, as a plain literal would end at the first.
// Row 4 holds only zeros, so that picture ends at row 2. The trailing spaces of "third  " go,
// while the blank row 2 above it stays as an empty string.
const FinalCase final_cases[] = {
    {"BlankLeavesNoRows", {}, {}},
    {"UpToTheLastRowShown", {{1, "top"}, {3, "third  "}}, {"top", "", "third"}},
    {"Row25Counts", {{25, "last"}}, {"", "", "", "", "", "", "", "", "", "", "", "",    "",
                                     "", "", "", "", "", "", "", "", "", "", "", "last"}},
    {"ByteZeroShowsBlank", {{2, std::string("a\0\0", 3)}, {4, std::string(3, '\0')}}, {"", "a"}},
    {"ByteFFShowsSomething", {{1, "\xff"}}, {"\xff"}},
};

class FinalPicture : public ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalPicture, RowsUpToTheLastShownWithoutTrailingBlanks) {
  const FinalCase& c = GetParam();
  Console con;
  for (const auto& [row, text] : c.written) {
    // Straight into the cells, not through write_text, so that the raw bytes 0 and FFh get there
    // as they are and the cursor plays no part.
    std::copy(text.begin(), text.end(), con.cells[static_cast<std::size_t>(row - 1)].begin());
  }
  std::vector<std::string> rows;
  // final_rows sets how far final_row is asked, so a picture with nothing in it gives an empty
  // list and not one empty row.
  for (int r = 0; r < final_rows(con); ++r) {
    const auto row = final_row(con, r);
    rows.emplace_back(row.begin(), row.end());
  }
  EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalPicture, ::testing::ValuesIn(final_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrel
