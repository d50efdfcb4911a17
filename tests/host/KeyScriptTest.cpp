/*
 * Checks the small language that scripts key input, first as parsed tokens and then as played
 * back. A token carries the text for the key stream and the key for the held-key matrix, and the
 * player moves on through the script when ReadKey is called. Waits run on a virtual clock that the
 * tests advance by hand, so no test really sleeps. The order of reads, delays and checks in a
 * playback test is therefore its timeline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Clocks.h"
#include "host/KeyScript.h"

namespace tavlo::host {
namespace {

using Kind = ScriptToken::Kind;

// Builds an expected tap: the text is what ReadKey returns and the key is what the matrix shows as
// held.
ScriptToken Key(std::string text, std::optional<Pc98Key> key) {
  return {Kind::Key, std::move(text), key, 0};
}
ScriptToken Press(Pc98Key key) { return {Kind::Press, {}, key, 0}; }
ScriptToken Release(Pc98Key key) { return {Kind::Release, {}, key, 0}; }
// Fields that a kind of token does not use stay empty or zero, because Same compares all four.
ScriptToken Wait(uint64_t milliseconds) { return {Kind::Wait, {}, std::nullopt, milliseconds}; }

bool Same(const ScriptToken& a, const ScriptToken& b) {
  return a.kind == b.kind && a.text == b.text && a.key == b.key && a.milliseconds == b.milliseconds;
}

struct ParseCase {
  std::string script;
  std::vector<ScriptToken> tokens;
};

class ParseKeyScriptTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseKeyScriptTest, GivesTheTokens) {
  std::string error;
  const auto tokens = ParseKeyScript(GetParam().script, error);
  // Both checks must stop the test: the loop below reads the tokens and indexes the two lists
  // together.
  ASSERT_TRUE(tokens) << error;
  ASSERT_EQ(tokens->size(), GetParam().tokens.size());
  for (size_t i = 0; i < tokens->size(); ++i)
    EXPECT_TRUE(Same((*tokens)[i], GetParam().tokens[i])) << "token " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ParseKeyScriptTest,
    ::testing::Values(
        ParseCase{"a 7 ;",
                  {Key("a", Pc98Key::A), Key("7", Pc98Key::Digit7), Key(";", Pc98Key::Semicolon)}},
        ParseCase{"\"Ab c\"",
                  {Key("A", Pc98Key::A), Key("b", Pc98Key::B), Key(" ", Pc98Key::Space),
                   Key("c", Pc98Key::C)}},
        ParseCase{"\"a\\\"\\\\\"",
                  {Key("a", Pc98Key::A), Key("\"", Pc98Key::Digit2), Key("\\", Pc98Key::Yen)}},
        ParseCase{"\"\" @ _", {Key("@", Pc98Key::At), Key("_", Pc98Key::Underscore)}},
        ParseCase{"F1 S-F10 VF2",
                  {Key(ExtendedKey(59), Pc98Key::F1), Key(ExtendedKey(93), Pc98Key::F10),
                   Key(ExtendedKey(134), Pc98Key::Vf2)}},
        ParseCase{"ROLLUP ROLLDOWN HOME S-HOME HELP",
                  {Key(ExtendedKey(81), Pc98Key::RollUp), Key(ExtendedKey(73), Pc98Key::RollDown),
                   Key(ExtendedKey(71), Pc98Key::HomeClr), Key(ExtendedKey(119), Pc98Key::HomeClr),
                   Key(ExtendedKey(79), Pc98Key::Help)}},
        ParseCase{"UP LEFT RIGHT DOWN INS DEL",
                  {Key(ExtendedKey(72), Pc98Key::Up), Key(ExtendedKey(75), Pc98Key::Left),
                   Key(ExtendedKey(77), Pc98Key::Right), Key(ExtendedKey(80), Pc98Key::Down),
                   Key(ExtendedKey(82), Pc98Key::Ins), Key(ExtendedKey(83), Pc98Key::Del)}},
        ParseCase{
            "TAB RET BS ESC SPACE",
            {Key("\t", Pc98Key::Tab), Key("\r", Pc98Key::Return), Key("\b", Pc98Key::Backspace),
             Key("\x1b", Pc98Key::Esc), Key(" ", Pc98Key::Space)}},
        ParseCase{"+SHIFT -NFER +CAPS +d -F3 +XFER",
                  {Press(Pc98Key::Shift), Release(Pc98Key::Nfer), Press(Pc98Key::Caps),
                   Press(Pc98Key::D), Release(Pc98Key::F3), Press(Pc98Key::Xfer)}},
        ParseCase{"  WAIT:250\n WAIT:0 WAIT:3600000", {Wait(250), Wait(0), Wait(3600000)}},
        ParseCase{"+ -", {Key("+", Pc98Key::Semicolon), Key("-", Pc98Key::Minus)}}));

TEST(ParseKeyScriptErrorTest, NamesTheBadToken) {
  // A wait is a plain count of milliseconds up to 3600000, so a unit, a minus sign or 3600001 is
  // refused. Names are matched with their case, so "ret" fails, and F11 is unknown because scripts
  // call that key by its VF name.
  for (const std::string bad : {"WAIT:", "WAIT:x", "WAIT:10ms", "WAIT:-1", "WAIT:3600001",
                                "WAIT:999999999999", "F11", "+FOO", "ret"}) {
    std::string error;
    // The good tokens around the bad one show that a single mistake rejects the whole script.
    EXPECT_FALSE(ParseKeyScript("a " + bad + " b", error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ParseKeyScript("a \"open text", error));
  EXPECT_NE(error.find("unterminated"), std::string::npos) << error;
}

// Plays a script against a clock that moves only when a test calls Delay.
class KeyScriptPlayerTest : public ::testing::Test {
 protected:
  void Play(const std::string& script) {
    std::string error;
    auto tokens = ParseKeyScript(script, error);
    ASSERT_TRUE(tokens) << error;
    player_ = std::make_unique<KeyScriptPlayer>(std::move(*tokens), clock_);
  }
  bool Held(Pc98Key key) const { return player_->Matrix().Held(key); }

  VirtualClock clock_;
  // Declared after the clock it was built with, so it is destroyed first.
  std::unique_ptr<KeyScriptPlayer> player_;
};

TEST_F(KeyScriptPlayerTest, TappedKeyIsHeldUntilTheNextToken) {
  Play("a b");
  EXPECT_EQ(player_->ReadKey(), "a");
  EXPECT_TRUE(Held(Pc98Key::A));
  EXPECT_EQ(player_->ReadKey(), "b");
  EXPECT_FALSE(Held(Pc98Key::A));
  EXPECT_TRUE(Held(Pc98Key::B));
  // No token is left, but 'b' is still held, so the script does not count as used up until one
  // more read lets the key go.
  EXPECT_FALSE(player_->UsedUp());
  // The end of the script lets the last key go.
  EXPECT_EQ(player_->ReadKey(), "");
  EXPECT_FALSE(Held(Pc98Key::B));
  EXPECT_TRUE(player_->UsedUp());
}

// Repeats of one key are queued keys of a key that stays held, as with the
// host's key repeat; a wait between them lets the key go.
TEST_F(KeyScriptPlayerTest, SameKeyTwiceStaysHeldUnlessAWaitComesBetween) {
  Play("d d WAIT:1 d");
  EXPECT_EQ(player_->ReadKey(), "d");
  EXPECT_TRUE(Held(Pc98Key::D));
  EXPECT_EQ(player_->ReadKey(), "d");
  EXPECT_TRUE(Held(Pc98Key::D));
  // This read meets the wait: it returns nothing and releases D, so the last "d" would be a new
  // press.
  EXPECT_EQ(player_->ReadKey(), "");
  EXPECT_FALSE(Held(Pc98Key::D));
}

TEST_F(KeyScriptPlayerTest, PressAndReleaseHoldAcrossKeys) {
  Play("+SHIFT F1 -SHIFT");
  // A press gives no text but still takes a read of its own, so the held key can be seen before
  // the next token.
  EXPECT_EQ(player_->ReadKey(), "");
  EXPECT_TRUE(Held(Pc98Key::Shift));
  EXPECT_EQ(player_->ReadKey(), ExtendedKey(59));
  EXPECT_TRUE(Held(Pc98Key::Shift));
  EXPECT_TRUE(Held(Pc98Key::F1));
  // Releasing Shift is also the next token after F1, so the tapped F1 goes up in the same read.
  // Nothing is held by a tap any more, and the script is used up at once.
  EXPECT_EQ(player_->ReadKey(), "");
  EXPECT_FALSE(Held(Pc98Key::Shift));
  EXPECT_FALSE(Held(Pc98Key::F1));
  EXPECT_TRUE(player_->UsedUp());
}

TEST_F(KeyScriptPlayerTest, KeyHeldByPressIsNotLetGoByItsTap) {
  Play("+d d x");
  // Takes the "+d" token. From here D is held by the press, and only a "-d" in the script would
  // end that.
  player_->ReadKey();
  EXPECT_EQ(player_->ReadKey(), "d");
  EXPECT_EQ(player_->ReadKey(), "x");
  EXPECT_TRUE(Held(Pc98Key::D));
}

TEST_F(KeyScriptPlayerTest, WaitKeepsTheStreamEmptyForItsTime) {
  Play("WAIT:100 x WAIT:10");
  // The first read starts the wait.
  EXPECT_EQ(player_->ReadKey(), "");
  // Delay counts microseconds: 100 ms are 100,000, so this stops one short and the single step
  // further down ends the wait.
  clock_.Delay(99'999);
  EXPECT_EQ(player_->ReadKey(), "");
  EXPECT_FALSE(player_->UsedUp());
  clock_.Delay(1);
  EXPECT_EQ(player_->ReadKey(), "x");
  EXPECT_EQ(player_->ReadKey(), "");  // reaches the last wait
  // The last wait runs from the read that reached it, not from the start of the script, so its 10
  // ms are still to come.
  EXPECT_FALSE(player_->UsedUp());
  clock_.Delay(10'000);
  EXPECT_EQ(player_->ReadKey(), "");
  EXPECT_TRUE(player_->UsedUp());
}

}  // namespace
}  // namespace tavlo::host
