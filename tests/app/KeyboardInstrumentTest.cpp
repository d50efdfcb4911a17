#include <gtest/gtest.h>

#include "ScriptRun.h"
#include "app/KeyboardInstrument.h"
#include "params/PartGraph.h"
#include "params/ScreenFixture.h"

namespace tavlo::testing {
namespace {

// The letter rows, the pedal and the groups through the real program, with
// every message the keys send (no GS reset: /N).
TEST(KeyboardInstrument, KeysPlayTheCurrentPartAndItsGroup) {
  struct Case {
    std::string keys;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"D", {"90 3C 64", "90 3C 00"}},        // middle C at the sample velocity
      {"Q", {"90 38 64", "90 38 00"}},        // upper row: G#3
      {"C", {"90 3C 7F", "90 3C 00"}},        // lower row at full velocity
      {"+CAPS C", {"90 30 64", "90 30 00"}},  // CAPS: an octave lower, sample velocity
      {"3 WAIT:1 D", {"90 24 64", "90 24 64", "90 24 00"}},  // digit 3: sample base 36
      // Parts 1 and 2 in group 1: both channels, in part order.
      {"F3 RET DOWN RET WAIT:1 D", {"90 3C 64", "91 3C 64", "90 3C 00", "91 3C 00"}},
      {"+NFER WAIT:1 -NFER", {"B0 40 7F", "B0 40 00"}},                 // Hold1
      {"+XFER F8 -XFER +NFER WAIT:1 -NFER", {"B0 42 7F", "B0 42 00"}},  // Sostenuto
      {"+CAPS +NFER WAIT:1 -NFER", {"B0 40 64", "B0 40 00"}},           // the lower row's velocity
      {"/", {"90 48 7F", "90 48 00"}},  // on All "/" is a key of the lower row
      // Sample base 12: Z would be note 9, CAPS takes it below 0 and it is skipped.
      {"1 WAIT:1 +CAPS Z", {"90 0C 64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(LogLines(run, "mpu.log"), c.messages);
  }
}

TEST(KeyboardInstrument, SlashOnPart2IsSoloAndNoNote) {
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F4 WAIT:1 /"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.screen.Text(7).substr(65, 4), "SOLO");
  for (const std::string& message : LogLines(run, "mpu.log"))
    EXPECT_NE(message.substr(0, 1), "9") << message;
}

TEST(KeyboardInstrument, ChannelOffPlaysNothingAndLeavesTheMenuLine) {
  const RunResult run =
      RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", Repeat("{", 16) + " WAIT:1 D +SHIFT"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(LogLines(run, "mpu.log").size(), 16u);  // the channel changes only
  EXPECT_EQ(run.screen.Text(25).substr(1, 8), "HexDump:");
}

TEST(KeyboardInstrument, Part2ShowsVelocityAndNote) {
  const RunResult run = RunTavlo({"/N", "--keys", "F4 WAIT:1 C"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.screen.Text(7).substr(42, 3), "127");
  EXPECT_EQ(run.screen.Text(7).substr(55, 3), " 60");
  EXPECT_EQ(run.screen.Attributes(7, 43, 3), "666");
}

using host::Pc98Key;

class InstrumentTest : public params::testing::ScreenFixture {
 protected:
  InstrumentTest() : instrument_(console_, model_, send_) {}

  // One pass of a key wait: the matrix as given, then the instrument.
  std::string Pass(std::string lastKey, int mode = 2) {
    console_.ScanKeyMatrix();
    instrument_.Play(lastKey, mode);
    return lastKey;
  }

  app::KeyboardInstrument instrument_;
};

TEST_F(InstrumentTest, TypedCharacterOfAPlayedKeyNeverReachesTheScreen) {
  machine_.Matrix().Set(Pc98Key::A, true);
  EXPECT_EQ(Pass("a"), "");
  EXPECT_EQ(Pass("a"), "");  // the held key's repeat
  machine_.Matrix().Set(Pc98Key::A, false);
  Pass("");
  EXPECT_EQ(Pass("a"), "a");  // no longer held: typing
  EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x90, 57, 100, 0x90, 57, 0}));

  machine_.Matrix().Set(Pc98Key::Slash, true);
  EXPECT_EQ(Pass("/", 4), "/");  // Part2's solo key
  EXPECT_EQ(Pass("/", 4), "/");

  model_.Value(params::Row::Channel, 1) = params::Row::ChannelOff;
  machine_.Matrix().Set(Pc98Key::S, true);
  EXPECT_EQ(Pass("s"), "s");
}

TEST_F(InstrumentTest, HeldNoteShowsOnTheStripAndTheChannelNumber) {
  model_.currentRow = 12;
  const int x = params::kGraphLeft + 2 * 60 - 48;
  machine_.Matrix().Set(Pc98Key::D, true);
  Pass("");
  EXPECT_EQ(PixelAt(x, params::kGraphTop + 3), console_.Roles().colRhythm);
  EXPECT_EQ(AttributeAt(9, 2) & host::TextAttribute::kReverse, host::TextAttribute::kReverse);
  machine_.Matrix().Set(Pc98Key::D, false);
  Pass("");
  EXPECT_EQ(PixelAt(x, params::kGraphTop + 3), 5);
  EXPECT_EQ(AttributeAt(9, 2) & host::TextAttribute::kReverse, 0);
  // Only the strip rows of the screens get marks.
  model_.currentRow = 4;
  machine_.Matrix().Set(Pc98Key::F, true);
  Pass("");
  EXPECT_NE(PixelAt(x + 4, params::kGraphTop + 3), console_.Roles().colRhythm);
}

TEST_F(InstrumentTest, MidiKeyboardPlaysTheSoundingPartsOnTheirChannels) {
  model_.partGroup[1] = model_.partGroup[3] = 2;
  model_.Value(params::Row::Channel, 3) = 5;
  const std::vector<std::vector<uint8_t>> in = {
      {0x93, 60, 90}, {0x83, 60, 64}, {0xB0, 64, 127},
      {0xE0, 0, 64},  {0xC0, 5, 0},  // program change: not the keyboard's to send
      {0xF8},                        // clock
  };
  for (const auto& message : in) instrument_.Forward(message, 2);
  EXPECT_EQ(Sent(),
            (std::vector<uint8_t>{0x90, 60, 90,  0x95, 60, 90,  0x80, 60, 64, 0x85, 60, 64,
                                  0xB0, 64, 127, 0xB5, 64, 127, 0xE0, 0,  64, 0xE5, 0,  64}));
  ClearSent();
  model_.Value(params::Row::Channel, 1) = params::Row::ChannelOff;
  instrument_.Forward(std::vector<uint8_t>{0x90, 60, 90}, 2);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace tavlo::testing
