/*
 * Feeds raw MIDI messages to GsMemory::Apply and checks both the kind of update it returns and the
 * values that can be read back. Single data sets, nibble-form drum blocks, resets and program
 * changes all go through that one call. Messages that must not take effect are checked by
 * comparing the whole memory with a copy taken just before. Part and map numbers passed to the
 * getters count from 0, while the case names count from 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gs/GsMemory.h"
#include "gs/GsMessages.h"

namespace tavlo::gs {
namespace {

using Bytes = std::vector<uint8_t>;

// One accepted message and a predicate that looks at the memory afterwards. The name becomes part
// of the test's name, so it has to be unique and made of letters, digits or underscores.
struct AcceptCase {
  const char* name;
  Bytes message;
  std::function<bool(const GsMemory&)> holds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AcceptCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.name; }

class GsMemoryAccepts : public testing::TestWithParam<AcceptCase> {};

// Each case starts from a fresh memory, so a predicate can also check that neighbouring values
// still have their defaults.
TEST_P(GsMemoryAccepts, SetsWhatTheAddressNames) {
  GsMemory state;
  const GsUpdate update = state.Apply(GetParam().message);
  EXPECT_NE(update.kind, GsUpdate::Kind::Rejected);
  EXPECT_TRUE(GetParam().holds(state));
}

// In part addresses the low nibble of the middle byte is the block: 1 is part index 0, 2 is index
// 1, Ah is index 10, but 0 is index 9. In drum addresses the high nibble picks the map, the low
// one the parameter, and the last byte is the note. Master tune fills 00h to 03h, so the volume at
// 04h must keep its 127.
INSTANTIATE_TEST_SUITE_P(
    Messages, GsMemoryAccepts,
    testing::Values(
        AcceptCase{"MasterVolume", GsDataSet(0x40, 0x00, 0x04, {64}),
                   [](const GsMemory& s) { return s.System(GsSystem::MasterVolume) == 64; }},
        // The checksum of this one is 00h, which is as good as any other.
        AcceptCase{"ChecksumZero", GsDataSet(0x40, 0x00, 0x04, {0x3C}),
                   [](const GsMemory& s) { return s.System(GsSystem::MasterVolume) == 0x3C; }},
        AcceptCase{"BroadcastDevice", GsDataSet(0x40, 0x00, 0x04, {5}, 0x7F),
                   [](const GsMemory& s) { return s.System(GsSystem::MasterVolume) == 5; }},
        AcceptCase{"BlockZeroIsPartTen", GsDataSet(0x40, 0x10, 0x02, {0x01}),
                   [](const GsMemory& s) {
                     // Data 01h is channel index 1. Part index 0 keeps channel 0, which shows that
                     // block 0 did not land on the first part.
                     return s.Part(9, GsPart::ReceiveChannel) == 1 && s.Receives(9, 1) &&
                            s.Part(0, GsPart::ReceiveChannel) == 0;
                   }},
        AcceptCase{"BlockAIsPartEleven", GsDataSet(0x40, 0x1A, 0x32, {20}),
                   [](const GsMemory& s) { return s.Part(10, GsPart::Cutoff) == 20; }},
        AcceptCase{"ReceiveOff", GsDataSet(0x40, 0x12, 0x02, {0x10}),
                   [](const GsMemory& s) {
                     // Channels run from 0 to 15, and 16 means the part receives nothing, not even
                     // on channel 1, which it had by default.
                     return !s.Receives(1, 1) && s.Part(1, GsPart::ReceiveChannel) == 16;
                   }},
        AcceptCase{"ScaleTuningInOneMessage",
                   GsDataSet(0x40, 0x11, 0x40, {114, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 0}),
                   [](const GsMemory& s) {
                     // Twelve bytes from 40h fill one part's notes 0 to 11 in order. The 114 and
                     // the 0 mark both ends, and the next part stays at 64.
                     return s.ScaleTuning(0, 0) == 114 && s.ScaleTuning(0, 1) == 64 &&
                            s.ScaleTuning(0, 11) == 0 && s.ScaleTuning(1, 0) == 64;
                   }},
        AcceptCase{"ControllerAssign", GsDataSet(0x40, 0x21, 0x10, {0x43}),
                   [](const GsMemory& s) {
                     return s.Assign(0, GsSource::PitchBend, GsDestination::Pitch) == 0x43;
                   }},
        AcceptCase{"DrumMapOnePan", GsDataSet(0x41, 0x04, 36, {0}),
                   [](const GsMemory& s) {
                     // Note 37 and the other map keep their 64, so the write reached a single note
                     // of a single map.
                     return s.Drum(0, GsDrum::Pan, 36) == 0 && s.Drum(0, GsDrum::Pan, 37) == 64 &&
                            s.Drum(1, GsDrum::Pan, 36) == 64;
                   }},
        AcceptCase{"DrumMapTwoPitch", GsDataSet(0x41, 0x11, 40, {70}),
                   [](const GsMemory& s) { return s.Drum(1, GsDrum::Pitch, 40) == 70; }},
        AcceptCase{"MasterTuneWhole", GsDataSet(0x40, 0x00, 0x00, {0x00, 0x04, 0x01, 0x00}),
                   [](const GsMemory& s) { return s.System(GsSystem::MasterVolume) == 127; }},
        // A macro brings its own values with it: Delay, and Short Delay (FB).
        AcceptCase{"ReverbMacro", GsDataSet(0x40, 0x01, 0x30, {6}),
                   [](const GsMemory& s) {
                     return s.System(GsSystem::ReverbCharacter) == 6 &&
                            s.System(GsSystem::ReverbPreLpf) == 0 &&
                            s.System(GsSystem::ReverbLevel) == 64 &&
                            s.System(GsSystem::ReverbTime) == 32 &&
                            s.System(GsSystem::ReverbDelayFeedback) == 40;
                   }},
        AcceptCase{"ChorusMacro", GsDataSet(0x40, 0x01, 0x38, {7}),
                   [](const GsMemory& s) {
                     return s.System(GsSystem::ChorusLevel) == 64 &&
                            s.System(GsSystem::ChorusFeedback) == 80 &&
                            s.System(GsSystem::ChorusDelay) == 127 &&
                            s.System(GsSystem::ChorusDepth) == 127 &&
                            s.System(GsSystem::ChorusRate) == 0;
                   }}),
    [](const auto& info) { return info.param.name; });

// As a GSD load sends the drum block: 49 m k 00, 54 zero bytes for notes
// 0-26, then every note's value as two nibbles.
Bytes DrumBulkLowerHalf(uint8_t page, int note, uint8_t value) {
  // Two nibbles a note make 128 bytes for notes 0 to 63, so note must stay in that range. Note 36
  // with 5Ah puts 5 at index 72 and Ah at index 73.
  Bytes nibbles(128, 0);
  nibbles[static_cast<size_t>(2 * note)] = value >> 4;
  nibbles[static_cast<size_t>(2 * note + 1)] = value & 0x0F;
  return GsDataSet(0x49, page, 0x00, nibbles);
}

TEST(GsMemory, NibbleFormDrumBulkSetsTheSameValuesAsTheOneByteForm) {
  struct Case {
    uint8_t page;
    GsDrum parameter;
  };
  for (const Case& c : {Case{0x02, GsDrum::Level}, Case{0x06, GsDrum::Pan},
                        Case{0x08, GsDrum::Reverb}, Case{0x0A, GsDrum::Chorus}}) {
    SCOPED_TRACE(static_cast<int>(c.page));
    GsMemory state;
    const GsUpdate update = state.Apply(DrumBulkLowerHalf(c.page, 36, 0x5A));
    EXPECT_EQ(update.kind, GsUpdate::Kind::Drum);
    EXPECT_EQ(state.Drum(0, c.parameter, 36), 0x5A);
    EXPECT_EQ(state.Drum(0, c.parameter, 27), 0);  // the block's zeros are values too
    // Note 64 belongs to the upper half, which has a page of its own, so this block must leave it
    // at its default.
    EXPECT_EQ(state.Drum(0, c.parameter, 64), GsMemory::DrumDefault(c.parameter));
  }
  // The upper half starts at note 64; the second map at 49 1k.
  GsMemory state;
  // Page 13h is map index 1 with the level page 2 raised by one for the upper half. Index 16 is
  // the high nibble of note 64 + 8, so a 4 there gives 40h.
  Bytes upper(128, 0);
  upper[2 * 8] = 0x04;  // note 72: 40h
  EXPECT_EQ(state.Apply(GsDataSet(0x49, 0x13, 0x00, upper)).kind, GsUpdate::Kind::Drum);
  EXPECT_EQ(state.Drum(1, GsDrum::Level, 72), 0x40);

  Bytes badNibble = DrumBulkLowerHalf(0x02, 36, 0x5A);
  badNibble[8 + 72] = 0x10;
  // The second message starts at the low nibble of note 0, and the third stops after the high
  // nibble of note 1. Neither holds whole notes only.
  for (const Bytes& bad :
       {badNibble, GsDataSet(0x49, 0x02, 0x01, {1, 2}), GsDataSet(0x49, 0x02, 0x00, {1, 2, 3})}) {
    GsMemory rejecting;
    const GsMemory before = rejecting;
    EXPECT_EQ(rejecting.Apply(bad).kind, GsUpdate::Kind::Rejected);
    EXPECT_EQ(rejecting, before);
  }
}

TEST(GsMemory, BadMessagesChangeNothing) {
  Bytes badChecksum = GsDataSet(0x40, 0x00, 0x04, {64});
  // Eight bytes come before the single data byte, so the checksum is at index 9.
  badChecksum[9] ^= 0x01;
  // Several cases sit right at a limit: channel 11h is one past the 10h that means off, and 4Bh is
  // the twelfth and last scale tuning, so a second byte runs past it. Master tune cannot be
  // entered at its second byte.
  const struct {
    const char* name;
    Bytes message;
  } cases[] = {
      {"checksum", badChecksum},
      {"unknown address", GsDataSet(0x40, 0x00, 0x10, {1})},
      {"unknown part address", GsDataSet(0x40, 0x11, 0x25, {1})},
      {"drum page past the map", GsDataSet(0x41, 0x09, 36, {1})},
      {"third drum map", GsDataSet(0x41, 0x24, 36, {1})},
      {"value below the range", GsDataSet(0x40, 0x11, 0x30, {0x0D})},
      {"value above the range", GsDataSet(0x40, 0x00, 0x04, {0x80})},
      {"channel past off", GsDataSet(0x40, 0x11, 0x02, {0x11})},
      {"half of master tune", GsDataSet(0x40, 0x00, 0x01, {0x04})},
      {"runs off the known addresses", GsDataSet(0x40, 0x11, 0x4B, {64, 64})},
      {"no end byte", Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x40, 0x7C}},
      {"other device", GsDataSet(0x40, 0x00, 0x04, {64}, 0x11)},
      {"too short", Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0xF7}},
      {"GS reset with data 7F", GsDataSet(0x40, 0x00, 0x7F, {0x7F})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GsMemory state;
    // A volume of 100 moves the memory off its defaults, so a message wrongly taken as a reset
    // would show up as a change.
    state.Apply(GsDataSet(0x40, 0x00, 0x04, {100}));
    const GsMemory before = state;
    const GsUpdate update = state.Apply(c.message);
    // Rejected and None are both fine here; what counts is that the memory stays equal.
    EXPECT_TRUE(update.kind == GsUpdate::Kind::Rejected || update.kind == GsUpdate::Kind::None);
    EXPECT_EQ(state, before);
  }
}

TEST(GsMemory, ResetsBringBackTheDefaults) {
  const GsMemory defaults;
  EXPECT_EQ(defaults.Part(9, GsPart::Rhythm), 1);
  EXPECT_EQ(defaults.DrumMap(0), -1);
  EXPECT_EQ(defaults.Part(4, GsPart::ReceiveChannel), 4);
  EXPECT_EQ(defaults.Assign(3, GsSource::Modulation, GsDestination::Lfo1Pitch), 10);
  EXPECT_EQ(defaults.System(GsSystem::ReverbMacro), 4);
  // The second message is the General MIDI System On, which has to bring back the same state as
  // the GS reset.
  const Bytes resets[] = {GsDataSet(0x40, 0x00, 0x7F, {0x00}),
                          Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}};
  for (const Bytes& reset : resets) {
    GsMemory state;
    // These three writes dirty a system value, a part's scale tuning and a drum map, so a reset
    // that skipped one of those areas would fail the comparison.
    state.Apply(GsDataSet(0x40, 0x00, 0x04, {10}));
    state.Apply(GsDataSet(0x40, 0x13, 0x40, {0, 1, 2}));
    state.Apply(GsDataSet(0x41, 0x02, 40, {3}));
    // If the writes had changed nothing, the equality after the reset would prove nothing.
    ASSERT_NE(state, defaults);
    EXPECT_EQ(state.Apply(reset).kind, GsUpdate::Kind::Reset);
    EXPECT_EQ(state, defaults);
  }
}

TEST(GsMemory, NewDrumKitBringsItsMapBack) {
  GsMemory state;
  // Note 36 is panned to 0 in both maps, away from the default 64, so it can be seen which map is
  // restored.
  state.Apply(GsDataSet(0x41, 0x04, 36, {0}));
  state.Apply(GsDataSet(0x41, 0x14, 36, {0}));
  state.Apply(Bytes{0xC0, 0x05});  // part 1 is melodic
  EXPECT_EQ(state.Drum(0, GsDrum::Pan, 36), 0);
  // Channel index 9 reaches the part that plays the first map, so the program change restores that
  // map and leaves the second alone.
  state.Apply(Bytes{0xC9, 0x08});
  EXPECT_EQ(state.Part(9, GsPart::Program), 8);
  EXPECT_EQ(state.Drum(0, GsDrum::Pan, 36), 64);
  EXPECT_EQ(state.Drum(1, GsDrum::Pan, 36), 0);  // no part plays map 2
}

}  // namespace
}  // namespace tavlo::gs
