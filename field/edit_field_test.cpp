// The field editor in the console model, driven by scripted keys: one table of
// (value, columns, entry column, keys) -> (value, key, field row, cursor).
#include "field/edit_field.hpp"

#include <gtest/gtest.h>

#include "tests/ending_of.hpp"

#include <optional>
#include <string>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "tests/scripted_keys.hpp"

namespace tavrel {
namespace {

// Must leave room for a row above it, because a case with earlier keys edits its first field on
// field_row - 1.
constexpr int field_row = 10;
// It has to differ from a space, which the editor writes to pad the field, and no case holds or
// types a dot. A dot between the brackets therefore means a cell was not drawn, and anything but a
// dot outside them means a stray write.
constexpr char filler = '.';  // shows every cell the editor must not write

using Keys = std::vector<KeyCode>;

// Typed characters, then further keys.
Keys typed(std::string_view text, Keys then = {}) {
  Keys keys;
  // Going through unsigned char turns a byte above 127 into a code from 128 to 255; taken as plain
  // char it would be negative where char is signed.
  for (unsigned char c : text) keys.push_back(static_cast<KeyCode>(c));
  // With then left empty the list ends on a typed character, which suits only cases that leave by
  // typing past the end, such as typed("abcd") in a field of four.
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

using testing::ending_of;

// One row of the table. The cases use designated initializers, which must follow the order of
// declaration, so a new field has to go where the existing cases can still name theirs in order.
struct EditCase {
  // Also becomes the gtest parameter name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string initial;
  // Screen columns counted from 1, both inclusive. The brackets stand on first - 1 and last + 1,
  // so a valid case keeps first at 2 or more and last at 79 or less. Columns 5 to 8 give four
  // characters with brackets on 4 and 9.
  int first, last;
  // May lie outside the field to exercise the clamping: for columns 5 to 8, an entry at 4 starts
  // the edit on 5 and an entry at 30 starts it on 8.
  int entry_column;  // where the cursor stands on the field's row at entry
  // The last key must be the one that makes the editor leave, and no earlier one may do so, or
  // run_field reports a failure.
  Keys keys;
  // afterwards
  std::string value;
  // In each case this equals the last element of keys, since that is the key the field is left by.
  KeyCode key;
  // Includes both brackets, so it covers last - first + 3 columns. It is the picture and not the
  // bytes: code 254 is written here as a block character while value holds the byte FE, so do not
  // measure columns by this string's size.
  std::string field;  // the picture from column first - 1 to last + 1
  // Typing past the end leaves the cursor on the closing bracket (9 for columns 5 to 8) and
  // Backspace at the start on the opening one (4), while an arrow past an end leaves it on the
  // edge cell (5 or 8).
  int column;
  // False in just those cases where the cursor ends on a bracket; a cursor still inside the field
  // is expected to be visible.
  bool visible;
  // A case that never presses Insert, now or in an earlier field, omits this and so expects a
  // value-initialized shape: plain editing must not set one.
  CursorShape shape = {};
  bool monochrome = false;
  // Empty means no first field. Otherwise these keys too must end with one that leaves. The cases
  // show what carries over: the cursor shape stays, but insert mode does not, so the next field
  // starts in overwrite.
  Keys earlier = {};  // keys for a field edited just before, on the row above
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// A count of 0 gives an empty string, as on both sides of a field from 2 to 79. A negative count
// would turn into a huge size in the cast, so callers must pass valid columns.
std::string filled(int count) { return std::string(static_cast<std::size_t>(count), filler); }

// The whole field row: filler, then the field, then filler to column 80.
std::string expected_row(const EditCase& c) {
  // For columns 5 to 8 this is 3 dots, 6 characters of field and 71 dots, 80 columns in all.
  return filled(c.first - 2) + c.field + filled(80 - (c.last + 1));
}

// The key the field was left by.
KeyCode run_field(Console& con, const Keys& keys, std::string& value, int first, int last) {
  ScriptedKeys script;
  for (KeyCode k : keys) script.add(k);
  // Stays at this value if the editor ends the run instead of returning, so the caller still
  // compares a defined key.
  KeyCode key = 1;
  // The result is empty when the editor returned normally and holds the ending when the keys ran
  // out first.
  const auto ended = ending_of([&] { key = edit_field(con, script, value, first, last); });
  // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
  // returns a value. Together with the next check it pins the exit to the last key: leaving later
  // runs the script dry, leaving earlier keeps keys unread.
  EXPECT_FALSE(ended) << "the field did not leave when the keys ran out";
  EXPECT_EQ(script.left(), 0u) << "the field left before its last key";
  return key;
}

// Carries only the parameter type; the test builds its own Console, so no screen or cursor state
// passes from one case to another.
class EditField : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditField, LeavesValueKeyScreenAndCursor) {
  const EditCase& c = GetParam();
  Console con;
  // Set before any edit, so that an earlier field and the field under test see the same kind of
  // display.
  con.monochrome = c.monochrome;
  // Has to come before the first edit, or it would wipe out what the editor drew.
  for (auto& row : con.cells) row.fill(filler);
  if (!c.earlier.empty()) {
    std::string earlier_value;
    // The same Console serves both fields, which is how the cursor shape reaches the second. The
    // row above keeps the first field's drawing out of the row compared below.
    move_cursor(con, field_row - 1, c.first);
    // Key and value are dropped here, but run_field still checks that this field was left on its
    // last key.
    run_field(con, c.earlier, earlier_value, c.first, c.last);
  }

  std::string value = c.initial;
  // The editor takes its row from the cursor, so this selects the row as well as the starting
  // column, and it must follow the earlier edit, which left the cursor one row up.
  move_cursor(con, field_row, c.entry_column);
  const KeyCode key = run_field(con, c.keys, value, c.first, c.last);

  EXPECT_EQ(value, c.value);
  EXPECT_EQ(key, c.key);
  // Compares all 80 columns, so a write beyond either bracket fails as well as a wrong field.
  EXPECT_EQ(picture_row(con, field_row), expected_row(c));
  // Matters most for the field from 2 to 79, whose closing bracket is in the last column: a cursor
  // that wrapped to the next row would show up here.
  EXPECT_EQ(con.row, field_row);
  EXPECT_EQ(con.column, c.column);
  EXPECT_EQ(con.visible, c.visible);
  EXPECT_EQ(con.shape, c.shape);
}

// Expected after an odd number of Insert presses within one field, and the overwrite shape after
// an even number above zero. Counting starts afresh in each field, so the first Insert in a second
// field asks for the insert shape again even if it is already showing.
constexpr CursorShape insert_shape{3, 7};
constexpr CursorShape overwrite_shape{6, 7};
// This pair is expected instead when the console's monochrome flag is set.
constexpr CursorShape insert_shape_mono{6, 12};
constexpr CursorShape overwrite_shape_mono{11, 12};

// Most cases use a four-character field in columns 5 to 8: "[" on 4, "]" on 9.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, EditField,
    ::testing::Values(
        // Entry, and the value handed back.
        EditCase{.name = "enter_at_once_keeps_the_value", .initial = "C:\\", .first = 15,
                 .last = 36, .entry_column = 8, .keys = {key::enter}, .value = "C:\\",
                 .key = key::enter, .field = "[C:\\                   ]", .column = 15,
                 .visible = true},
        EditCase{.name = "longer_value_is_cut_to_the_field", .initial = "ABCDEFGHIJ", .first = 5,
                 .last = 8, .entry_column = 4, .keys = {key::enter}, .value = "ABCD",
                 .key = key::enter, .field = "[ABCD]", .column = 5, .visible = true},
        EditCase{.name = "only_trailing_spaces_are_trimmed", .initial = " a b  ", .first = 5,
                 .last = 12, .entry_column = 4, .keys = {key::enter}, .value = " a b",
                 .key = key::enter, .field = "[ a b    ]", .column = 5, .visible = true},
        EditCase{.name = "empty_value_shows_blanks", .initial = "", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::enter}, .value = "", .key = key::enter,
                 .field = "[    ]", .column = 5, .visible = true},
        EditCase{.name = "entry_inside_starts_there", .initial = "abcd", .first = 5, .last = 8,
                 .entry_column = 6, .keys = typed("X", {key::enter}), .value = "aXcd",
                 .key = key::enter, .field = "[aXcd]", .column = 7, .visible = true},
        EditCase{.name = "entry_right_of_field_starts_at_its_end", .initial = "ab", .first = 5,
                 .last = 8, .entry_column = 30, .keys = typed("X"), .value = "ab X",
                 .key = 'X', .field = "[ab X]", .column = 9, .visible = false},

        // Typing.
        EditCase{.name = "typing_at_the_end_stores_and_leaves_hidden", .initial = "", .first = 5,
                 .last = 8, .entry_column = 4, .keys = typed("abcd"), .value = "abcd", .key = 'd',
                 .field = "[abcd]", .column = 9, .visible = false},
        EditCase{.name = "overwrite_replaces_in_place", .initial = "abcd", .first = 5, .last = 8,
                 .entry_column = 4, .keys = typed("XY", {key::esc}), .value = "XYcd",
                 .key = key::esc, .field = "[XYcd]", .column = 7, .visible = true},
        EditCase{.name = "insert_drops_the_last_character", .initial = "abcd", .first = 5,
                 .last = 8, .entry_column = 4, .keys = {key::insert, 'X', key::enter},
                 .value = "Xabc", .key = key::enter, .field = "[Xabc]", .column = 6,
                 .visible = true, .shape = insert_shape},
        EditCase{.name = "insert_at_the_end_leaves_like_overwrite", .initial = "abcd",
                 .first = 5, .last = 8, .entry_column = 8, .keys = {key::insert, 'X'},
                 .value = "abcX", .key = 'X', .field = "[abcX]", .column = 9, .visible = false,
                 .shape = insert_shape},
        EditCase{.name = "highest_typing_key_is_254", .initial = "", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {254, key::enter}, .value = "\xFE",
                 .key = key::enter, .field = "[■   ]", .column = 6, .visible = true},
        EditCase{.name = "widest_field_types_into_column_79", .initial = std::string(78, 'x'),
                 .first = 2, .last = 79, .entry_column = 80, .keys = typed("y"),
                 .value = std::string(77, 'x') + "y", .key = 'y',
                 .field = std::string("[").append(77, 'x').append("y]"), .column = 80, .visible = false},

        // Backspace and Del.
        EditCase{.name = "backspace_at_the_start_leaves_on_the_bracket", .initial = "ab",
                 .first = 5, .last = 8, .entry_column = 4, .keys = {key::backspace},
                 .value = "ab", .key = key::backspace, .field = "[ab  ]", .column = 4,
                 .visible = false},
        EditCase{.name = "backspace_in_overwrite_blanks_without_moving", .initial = "abcd",
                 .first = 5, .last = 8, .entry_column = 7, .keys = {key::backspace, key::enter},
                 .value = "a cd", .key = key::enter, .field = "[a cd]", .column = 6,
                 .visible = true},
        EditCase{.name = "backspace_in_insert_closes_up", .initial = "abcd", .first = 5,
                 .last = 8, .entry_column = 7,
                 .keys = {key::insert, key::backspace, key::enter}, .value = "acd",
                 .key = key::enter, .field = "[acd ]", .column = 6, .visible = true,
                 .shape = insert_shape},
        EditCase{.name = "del_closes_up_in_overwrite_too", .initial = "abcd", .first = 5,
                 .last = 8, .entry_column = 6, .keys = {key::del, key::enter}, .value = "acd",
                 .key = key::enter, .field = "[acd ]", .column = 6, .visible = true},
        EditCase{.name = "del_at_the_end_blanks_and_stays", .initial = "abcd", .first = 5,
                 .last = 8, .entry_column = 8, .keys = {key::del, key::enter}, .value = "abc",
                 .key = key::enter, .field = "[abc ]", .column = 8, .visible = true},
        EditCase{.name = "screen_keeps_blanks_the_value_loses", .initial = "ab", .first = 5,
                 .last = 8, .entry_column = 4, .keys = {key::del, key::del, key::enter},
                 .value = "", .key = key::enter, .field = "[    ]", .column = 5,
                 .visible = true},

        // Moving, and leaving past either end.
        EditCase{.name = "left_at_the_start_leaves", .initial = "ab", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::left}, .value = "ab", .key = key::left,
                 .field = "[ab  ]", .column = 5, .visible = true},
        EditCase{.name = "right_at_the_end_leaves", .initial = "ab", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::right, key::right, key::left, key::right,
                                             key::right, key::right},
                 .value = "ab", .key = key::right, .field = "[ab  ]", .column = 8,
                 .visible = true},
        EditCase{.name = "home_goes_to_the_start", .initial = "abcd", .first = 5, .last = 8,
                 .entry_column = 7, .keys = {key::home, 'X', key::enter},
                 .value = "Xbcd", .key = key::enter, .field = "[Xbcd]", .column = 6,
                 .visible = true},
        EditCase{.name = "end_goes_past_the_last_character", .initial = "a b", .first = 5,
                 .last = 8, .entry_column = 4, .keys = {key::end, key::enter}, .value = "a b",
                 .key = key::enter, .field = "[a b ]", .column = 8, .visible = true},
        EditCase{.name = "end_on_a_full_field_stays_on_it", .initial = "abcd", .first = 5,
                 .last = 8, .entry_column = 4, .keys = {key::end, key::enter}, .value = "abcd",
                 .key = key::enter, .field = "[abcd]", .column = 8, .visible = true},
        EditCase{.name = "end_on_an_empty_field_goes_to_the_start", .initial = "", .first = 5,
                 .last = 8, .entry_column = 7, .keys = {key::end, key::enter}, .value = "",
                 .key = key::enter, .field = "[    ]", .column = 5, .visible = true},

        // Keys that leave at once, with their codes.
        EditCase{.name = "esc_hands_back_the_edit_like_enter", .initial = "", .first = 5,
                 .last = 8, .entry_column = 4, .keys = typed("xy", {key::esc}), .value = "xy",
                 .key = key::esc, .field = "[xy  ]", .column = 7, .visible = true},
        EditCase{.name = "tab_leaves", .initial = "", .first = 5, .last = 8, .entry_column = 4,
                 .keys = typed("x", {key::tab}), .value = "x", .key = key::tab,
                 .field = "[x   ]", .column = 6, .visible = true},
        EditCase{.name = "up_leaves", .initial = "a", .first = 5, .last = 8, .entry_column = 4,
                 .keys = {key::up}, .value = "a", .key = key::up, .field = "[a   ]",
                 .column = 5, .visible = true},
        EditCase{.name = "down_leaves", .initial = "a", .first = 5, .last = 8, .entry_column = 4,
                 .keys = {key::down}, .value = "a", .key = key::down, .field = "[a   ]",
                 .column = 5, .visible = true},
        EditCase{.name = "page_up_leaves", .initial = "a", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::page_up}, .value = "a", .key = key::page_up,
                 .field = "[a   ]", .column = 5, .visible = true},
        EditCase{.name = "f1_leaves", .initial = "a", .first = 5, .last = 8, .entry_column = 4,
                 .keys = {key::f1}, .value = "a", .key = key::f1, .field = "[a   ]",
                 .column = 5, .visible = true},
        EditCase{.name = "f12_leaves", .initial = "a", .first = 5, .last = 8, .entry_column = 4,
                 .keys = {key::f12}, .value = "a", .key = key::f12, .field = "[a   ]",
                 .column = 5, .visible = true},
        EditCase{.name = "ctrl_c_leaves", .initial = "a", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {3}, .value = "a", .key = 3, .field = "[a   ]",
                 .column = 5, .visible = true},
        EditCase{.name = "code_255_leaves", .initial = "a", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {255}, .value = "a", .key = 255,
                 .field = "[a   ]", .column = 5, .visible = true},

        // Cursor shapes: set by Insert only, kept from one field to the next.
        EditCase{.name = "insert_twice_shows_overwrite", .initial = "", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::insert, key::insert, key::enter}, .value = "",
                 .key = key::enter, .field = "[    ]", .column = 5, .visible = true,
                 .shape = overwrite_shape},
        EditCase{.name = "monochrome_insert_shape", .initial = "", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::insert, key::enter}, .value = "",
                 .key = key::enter, .field = "[    ]", .column = 5, .visible = true,
                 .shape = insert_shape_mono, .monochrome = true},
        EditCase{.name = "monochrome_overwrite_shape", .initial = "", .first = 5, .last = 8,
                 .entry_column = 4, .keys = {key::insert, key::insert, key::enter},
                 .value = "", .key = key::enter, .field = "[    ]", .column = 5,
                 .visible = true, .shape = overwrite_shape_mono, .monochrome = true},
        EditCase{.name = "next_field_overwrites_under_the_insert_shape", .initial = "abcd",
                 .first = 5, .last = 8, .entry_column = 4, .keys = typed("X", {key::enter}),
                 .value = "Xbcd", .key = key::enter, .field = "[Xbcd]", .column = 6,
                 .visible = true, .shape = insert_shape, .earlier = {key::insert, key::enter}},
        EditCase{.name = "next_field_first_insert_keeps_the_shape", .initial = "abcd",
                 .first = 5, .last = 8, .entry_column = 4, .keys = {key::insert, 'X', key::enter},
                 .value = "Xabc", .key = key::enter, .field = "[Xabc]", .column = 6,
                 .visible = true, .shape = insert_shape, .earlier = {key::insert, key::enter}},
        EditCase{.name = "next_field_second_insert_shows_overwrite", .initial = "abcd",
                 .first = 5, .last = 8, .entry_column = 4,
                 .keys = {key::insert, key::insert, 'X', key::enter}, .value = "Xbcd",
                 .key = key::enter, .field = "[Xbcd]", .column = 6, .visible = true,
                 .shape = overwrite_shape, .earlier = {key::insert, key::enter}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Fields outside the screen or without room fail as an illegal function call.
TEST(EditFieldLimits, BadColumnsFailWithFive) {
  struct Columns {
    int first, last;
  };
  // Columns 1 to 10 would put the opening bracket in column 0, 5 to 80 would put the closing one
  // in column 81, and 10 to 9 leaves 9 - 10 + 1 = 0 characters.
  for (const Columns bad : {Columns{1, 10}, Columns{5, 80}, Columns{10, 9}}) {
    Console con;
    // One Enter is supplied so that an editor which accepted the columns would return normally and
    // fail the check on ended, rather than end for lack of keys.
    ScriptedKeys keys{key::enter};
    std::string value = "abc";
    move_cursor(con, field_row, 2);
    const auto ended = ending_of([&] { edit_field(con, keys, value, bad.first, bad.last); });
    // Fatal, because the lines below dereference ended; the columns in the message tell which pair
    // was accepted.
    ASSERT_TRUE(ended) << bad.first << ".." << bad.last;
    EXPECT_EQ(ended->reason, Ending::Reason::failure);
    EXPECT_EQ(ended->number, illegal_function_call);
    EXPECT_EQ(value, "abc");
  }
}

// When the input runs out mid-edit the run ends, and the value stays as it was.
TEST(EditFieldLimits, KeysRunningOutLeaveTheValueAlone) {
  Console con;
  // Two typed characters and no key that leaves, so the editor asks for a third key and finds
  // none.
  ScriptedKeys keys("xy");
  std::string value = "abc";
  // One column left of the field, so the edit starts on its first character, column 15.
  move_cursor(con, field_row, 14);
  const auto ended = ending_of([&] { edit_field(con, keys, value, 15, 26); });
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->reason, Ending::Reason::keys_ran_out);
  // The field already reads "xyc" by now, so this shows that value is written only when the editor
  // returns, not key by key.
  EXPECT_EQ(value, "abc");
  // Every key up to the end of the input was read and typed into the field.
  EXPECT_EQ(keys.left(), 0u);
  // The picture is indexed from 0, so index 13 is column 14, the opening bracket. The five
  // characters are the bracket, the x and y typed over a and b, the c that was kept, and the first
  // padding blank.
  EXPECT_EQ(picture_row(con, field_row).substr(13, 5), "[xyc ");
}

}  // namespace
}  // namespace tavrel
