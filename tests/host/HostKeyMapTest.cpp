/*
 * Checks how host keyboard input becomes PC-98 keys and key texts, using tables of SDL codes and
 * expected results. There are four separate routes: a scancode to a Pc98Key by position, a control
 * chord to a text, a scancode with shift to a text, and typed UTF-8 to a list of texts. The last
 * two complement each other: printable characters arrive as text input, so their scancodes must
 * give an empty text or they would be typed twice.
 */
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostKeyMap.h"
#include "host/Keyboard.h"

namespace tavlo::host {
namespace {

// An empty optional in key means that the scancode has no counterpart and must not be mapped to
// anything.
struct PositionCase {
  SDL_Scancode scancode;
  std::optional<Pc98Key> key;
};

class Pc98KeyOfScancodeTest : public ::testing::TestWithParam<PositionCase> {};

// The scancode's name is added to a failure, because the parameter would otherwise show up as a
// bare number.
TEST_P(Pc98KeyOfScancodeTest, MapsByPosition) {
  EXPECT_EQ(Pc98KeyOfScancode(GetParam().scancode), GetParam().key)
      << SDL_GetScancodeName(GetParam().scancode);
}

// Scancodes name places on the keyboard, not characters, which is why the left bracket gives At
// and the apostrophe gives Colon. Several host keys may share one target: left Alt and
// INTERNATIONAL5 both give Nfer, and both Shift keys give Shift. F11 and F12 continue as Vf1 and
// Vf2. The last two rows check that unmapped keys yield no key at all.
INSTANTIATE_TEST_SUITE_P(
    Keys, Pc98KeyOfScancodeTest,
    ::testing::Values(
        PositionCase{SDL_SCANCODE_Q, Pc98Key::Q}, PositionCase{SDL_SCANCODE_P, Pc98Key::P},
        PositionCase{SDL_SCANCODE_A, Pc98Key::A}, PositionCase{SDL_SCANCODE_D, Pc98Key::D},
        PositionCase{SDL_SCANCODE_L, Pc98Key::L}, PositionCase{SDL_SCANCODE_Z, Pc98Key::Z},
        PositionCase{SDL_SCANCODE_M, Pc98Key::M}, PositionCase{SDL_SCANCODE_1, Pc98Key::Digit1},
        PositionCase{SDL_SCANCODE_0, Pc98Key::Digit0},
        PositionCase{SDL_SCANCODE_LEFTBRACKET, Pc98Key::At},
        PositionCase{SDL_SCANCODE_SEMICOLON, Pc98Key::Semicolon},
        PositionCase{SDL_SCANCODE_APOSTROPHE, Pc98Key::Colon},
        PositionCase{SDL_SCANCODE_COMMA, Pc98Key::Comma},
        PositionCase{SDL_SCANCODE_SLASH, Pc98Key::Slash},
        PositionCase{SDL_SCANCODE_INTERNATIONAL1, Pc98Key::Underscore},
        PositionCase{SDL_SCANCODE_INTERNATIONAL3, Pc98Key::Yen},
        PositionCase{SDL_SCANCODE_LALT, Pc98Key::Nfer},
        PositionCase{SDL_SCANCODE_INTERNATIONAL5, Pc98Key::Nfer},
        PositionCase{SDL_SCANCODE_RALT, Pc98Key::Xfer},
        PositionCase{SDL_SCANCODE_INTERNATIONAL4, Pc98Key::Xfer},
        PositionCase{SDL_SCANCODE_CAPSLOCK, Pc98Key::Caps},
        PositionCase{SDL_SCANCODE_LSHIFT, Pc98Key::Shift},
        PositionCase{SDL_SCANCODE_RSHIFT, Pc98Key::Shift},
        PositionCase{SDL_SCANCODE_F1, Pc98Key::F1}, PositionCase{SDL_SCANCODE_F10, Pc98Key::F10},
        PositionCase{SDL_SCANCODE_F11, Pc98Key::Vf1}, PositionCase{SDL_SCANCODE_F12, Pc98Key::Vf2},
        PositionCase{SDL_SCANCODE_PAGEUP, Pc98Key::RollUp},
        PositionCase{SDL_SCANCODE_PAGEDOWN, Pc98Key::RollDown},
        PositionCase{SDL_SCANCODE_HOME, Pc98Key::HomeClr},
        PositionCase{SDL_SCANCODE_END, Pc98Key::Help},
        PositionCase{SDL_SCANCODE_INSERT, Pc98Key::Ins},
        PositionCase{SDL_SCANCODE_DELETE, Pc98Key::Del}, PositionCase{SDL_SCANCODE_UP, Pc98Key::Up},
        PositionCase{SDL_SCANCODE_DOWN, Pc98Key::Down},
        PositionCase{SDL_SCANCODE_RETURN, Pc98Key::Return},
        PositionCase{SDL_SCANCODE_ESCAPE, Pc98Key::Esc},
        PositionCase{SDL_SCANCODE_GRAVE, std::nullopt},
        PositionCase{SDL_SCANCODE_KP_5, std::nullopt}));

TEST(KeyTextOfControlChord, LettersTypeTheirControlCharacterAndZUndoesAndRedoes) {
  // A letter gives its place in the alphabet as a control character, so C, the third letter, gives
  // 03h.
  EXPECT_EQ(KeyTextOfControlChord(SDL_SCANCODE_C, ShiftState::Released), "\x03");
  // Shift makes no difference for an ordinary letter.
  EXPECT_EQ(KeyTextOfControlChord(SDL_SCANCODE_A, ShiftState::Held), "\x01");
  // Z is the exception: by the letter rule it would be 1Ah, but it gives the same extended keys as
  // F11 and F12 in the table further down, and shift chooses between the two.
  EXPECT_EQ(KeyTextOfControlChord(SDL_SCANCODE_Z, ShiftState::Released), ExtendedKey(133));
  EXPECT_EQ(KeyTextOfControlChord(SDL_SCANCODE_Z, ShiftState::Held), ExtendedKey(134));
  // A key that is not a letter gives an empty text, so the caller can tell that there is nothing
  // to type.
  EXPECT_EQ(KeyTextOfControlChord(SDL_SCANCODE_1, ShiftState::Released), "");
}

// An empty text is a real expectation here: the key by itself must produce nothing.
struct TextCase {
  SDL_Scancode scancode;
  ShiftState shift;
  std::string text;
};

class KeyTextOfScancodeTest : public ::testing::TestWithParam<TextCase> {};

// Shift is passed in with the scancode, so one key can appear twice with different results, as
// Home does with 71 and 119.
TEST_P(KeyTextOfScancodeTest, GivesTheKeyText) {
  EXPECT_EQ(KeyTextOfScancode(GetParam().scancode, GetParam().shift), GetParam().text)
      << SDL_GetScancodeName(GetParam().scancode);
}

// Short names keep the table rows below narrow enough to read.
constexpr ShiftState kPlain = ShiftState::Released;
constexpr ShiftState kShift = ShiftState::Held;

// F1 to F10 start at 59 and end at 68, and shift adds 25, so shifted F1 is 84 and shifted F10 is
// 93. F11 and F12 lie outside that run at 133 and 134, and F12 keeps its 134 with shift held. Down
// is tested with shift and still gives 80, while Home changes its code.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTextOfScancodeTest,
                         ::testing::Values(TextCase{SDL_SCANCODE_F1, kPlain, ExtendedKey(59)},
                                           TextCase{SDL_SCANCODE_F10, kPlain, ExtendedKey(68)},
                                           TextCase{SDL_SCANCODE_F1, kShift, ExtendedKey(84)},
                                           TextCase{SDL_SCANCODE_F10, kShift, ExtendedKey(93)},
                                           TextCase{SDL_SCANCODE_F11, kPlain, ExtendedKey(133)},
                                           TextCase{SDL_SCANCODE_F12, kShift, ExtendedKey(134)},
                                           TextCase{SDL_SCANCODE_PAGEUP, kPlain, ExtendedKey(81)},
                                           TextCase{SDL_SCANCODE_PAGEDOWN, kPlain, ExtendedKey(73)},
                                           TextCase{SDL_SCANCODE_INSERT, kPlain, ExtendedKey(82)},
                                           TextCase{SDL_SCANCODE_DELETE, kPlain, ExtendedKey(83)},
                                           TextCase{SDL_SCANCODE_HOME, kPlain, ExtendedKey(71)},
                                           TextCase{SDL_SCANCODE_HOME, kShift, ExtendedKey(119)},
                                           TextCase{SDL_SCANCODE_END, kPlain, ExtendedKey(79)},
                                           TextCase{SDL_SCANCODE_UP, kPlain, ExtendedKey(72)},
                                           TextCase{SDL_SCANCODE_LEFT, kPlain, ExtendedKey(75)},
                                           TextCase{SDL_SCANCODE_RIGHT, kPlain, ExtendedKey(77)},
                                           TextCase{SDL_SCANCODE_DOWN, kShift, ExtendedKey(80)},
                                           TextCase{SDL_SCANCODE_TAB, kPlain, "\t"},
                                           TextCase{SDL_SCANCODE_RETURN, kPlain, "\r"},
                                           TextCase{SDL_SCANCODE_BACKSPACE, kPlain, "\b"},
                                           TextCase{SDL_SCANCODE_ESCAPE, kPlain, "\x1b"},
                                           // Characters come through text input, not from the key.
                                           TextCase{SDL_SCANCODE_A, kPlain, ""},
                                           TextCase{SDL_SCANCODE_SPACE, kShift, ""},
                                           TextCase{SDL_SCANCODE_LALT, kPlain, ""}));

TEST(KeyTextsOfTextInputTest, PassesAsciiOnly) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(KeyTextsOfTextInput("a"), Texts{"a"});
  // The input is split into one text per character, since a single input event may carry several.
  // The extra parentheses keep the commas of the list from being read as macro arguments.
  EXPECT_EQ(KeyTextsOfTextInput("A ;@"), (Texts{"A", " ", ";", "@"}));
  // The yen sign is the one character outside ASCII seen to pass here. It becomes a backslash, and
  // its two UTF-8 bytes count as one character.
  EXPECT_EQ(KeyTextsOfTextInput("\xC2\xA5"), Texts{"\\"});  // yen sign
  // The two-byte and three-byte characters around the x are dropped whole, and decoding picks up
  // again at the right byte so that the x survives.
  EXPECT_EQ(KeyTextsOfTextInput("\xC3\xA9x\xE3\x81\x82"), Texts{"x"});
  // DEL and 01h are ASCII but not printable, so they are dropped too. Control characters come from
  // the chord function above instead.
  EXPECT_EQ(KeyTextsOfTextInput("\x7F\x01"), Texts{});
}

}  // namespace
}  // namespace tavlo::host
