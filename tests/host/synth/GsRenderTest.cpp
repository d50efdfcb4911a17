/*
 * Renders short note sequences through the synthesizer and checks that GS edits can be heard in
 * the sound, or that messages without effect leave it alone. Each table case is rendered twice
 * with the same events, once with its edit and once with its reference messages, and its own check
 * compares the two by peak, energy, pitch, stereo share or spectral centroid. Ratios between the
 * renders keep most checks free of the SoundFont's absolute levels. A last test drives the float
 * renderer directly and compares the reverb tail at two levels. Without both SoundFonts the tests
 * are skipped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "gs/GsMessages.h"
#include "host/synth/FluidRenderer.h"
#include "host/synth/RenderRig.h"

namespace tavlo::host::outputs {
namespace {

using gs::GsDataSet;
using measure::Bytes;
using measure::Event;
using measure::kGmSoundFont;
using measure::kGsSoundFont;
using measure::Render;
using measure::Sound;

// Middle C on part 1 from 0.05 s to 0.45 s, then its tail up to 1 s.
const std::vector<Event> kNote = {{0.05, {0x90, 60, 100}}, {0.45, {0x80, 60, 0}}};

// An empty `against` means the reference is the unedited default state. Cases that compare two
// settings, such as pan left and right, fill both lists.
struct RenderCase {
  // It also becomes part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::vector<Bytes> edit;
  std::vector<Bytes> against;  // the render the edit is measured against
  std::vector<Event> events;
  std::function<void(const Sound& edited, const Sound& plain)> check;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would print the struct
// as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

class GsRender : public testing::TestWithParam<RenderCase> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGmSoundFont) || !std::filesystem::exists(kGsSoundFont))
      GTEST_SKIP() << "no SoundFont installed";
  }
};

TEST_P(GsRender, EditIsAudible) {
  const RenderCase& c = GetParam();
  // The extra 0.55 s leaves room for the tail: kNote ends at 0.45 s, so its render lasts 1.0 s,
  // where the latest windows end. A case whose last event is at 0.1 s gets only 0.65 s, so its
  // windows must end before that.
  const double length = c.events.back().seconds + 0.55;
  const Sound edited = Render(c.edit, c.events, length);
  const Sound plain = Render(c.against, c.events, length);
  ASSERT_GT(plain.Seconds(), length - 0.01);
  c.check(edited, plain);
}

// 0.5 is centred and 1 is fully left. The window must hold some sound, because its energy is the
// divisor.
double LeftShare(const Sound& sound, double from, double to) {
  return sound.LeftEnergy(from, to) / sound.Energy(from, to);
}

// The checksum is the byte before the closing F7. Flipping its lowest bit keeps it below 0x80, so
// the message stays well formed and only the sum is wrong. The caller's message is untouched, as
// this one is a copy.
Bytes BadChecksum(Bytes message) {
  message[message.size() - 2] ^= 0x01;
  return message;
}

// Twelve offsets from C to B, with 64 as no change: 114 - 64 raises C by 50 cents, a frequency
// ratio of 2^(50/1200) = 1.0293.
const Bytes kScaleCUp50 =
    GsDataSet(0x40, 0x11, 0x40, {114, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64});

INSTANTIATE_TEST_SUITE_P(
    Edits, GsRender,
    testing::Values(
        RenderCase{"MasterVolumeHalfHalvesTheAmplitude",
                   {GsDataSet(0x40, 0x00, 0x04, {64})},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     // 64/127 is 0.504, and the tolerance takes 0.42 to 0.58. A squared volume
                     // curve would give about 0.25 and fail.
                     EXPECT_NEAR(edited.Peak(0, 0.45) / plain.Peak(0, 0.45), 0.5, 0.08);
                   }},
        RenderCase{"PanPutsTheEnergyLeftOrRight",
                   {{0xB0, 0x0A, 0x00}},
                   {{0xB0, 0x0A, 0x7F}},
                   kNote,
                   [](const Sound& left, const Sound& right) {
                     EXPECT_GT(LeftShare(left, 0.05, 0.45), 0.8);
                     EXPECT_LT(LeftShare(right, 0.05, 0.45), 0.2);
                   }},
        RenderCase{"ReverbLevelLeavesATail",
                   {GsDataSet(0x40, 0x01, 0x33, {127})},
                   {GsDataSet(0x40, 0x01, 0x33, {0})},
                   kNote,
                   [](const Sound& wet, const Sound& dry) {
                     // The window opens 0.25 s after the note off, so the dry note's release
                     // weighs little against the reverb. Four times the energy is 6 dB.
                     EXPECT_GT(wet.Energy(0.7, 1.0), 4 * dry.Energy(0.7, 1.0));
                   }},
        // With the part's chorus send up, the chorus level adds its voices.
        RenderCase{"ChorusLevelAddsTheChorus",
                   {{0xB0, 93, 127}, GsDataSet(0x40, 0x01, 0x3A, {127})},
                   {{0xB0, 93, 127}, GsDataSet(0x40, 0x01, 0x3A, {0})},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     EXPECT_GT(edited.Energy(0.05, 0.45), 2 * plain.Energy(0.05, 0.45));
                   }},
        RenderCase{"LowCutoffLowersTheSpectralCentroid",
                   {GsDataSet(0x40, 0x11, 0x32, {14})},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     EXPECT_LT(edited.SpectralCentroid(0.1), 0.7 * plain.SpectralCentroid(0.1));
                   }},
        RenderCase{"ScaleTuningRaisesThatNote",
                   {kScaleCUp50},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     EXPECT_NEAR(edited.Pitch(0.15) / plain.Pitch(0.15), 1.0293, 0.004);
                   }},
        // A second scale for the part replaces the first.
        RenderCase{"ScaleTuningRedefined",
                   {GsDataSet(0x40, 0x11, 0x40, {20, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}),
                    kScaleCUp50},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     // If the two scales added up, C would be at -44 + 50 = +6 cents, a ratio of
                     // 1.0035; if the first one stayed, 0.975. Both lie outside the tolerance.
                     EXPECT_NEAR(edited.Pitch(0.15) / plain.Pitch(0.15), 1.0293, 0.004);
                   }},
        RenderCase{"ScaleTuningLeavesOtherNotes",
                   {kScaleCUp50},
                   {},
                   {{0.05, {0x90, 62, 100}}, {0.45, {0x80, 62, 0}}},
                   [](const Sound& edited, const Sound& plain) {
                     // Note 62 is a D, whose entry in the scale is 64. The tolerance is about 3.5
                     // cents.
                     EXPECT_NEAR(edited.Pitch(0.15) / plain.Pitch(0.15), 1.0, 0.002);
                   }},
        // The snare (38) is moved hard left; the closed hi-hat (42) after it stays.
        RenderCase{"DrumPanMovesThatNoteAlone",
                   {GsDataSet(0x41, 0x04, 38, {1})},
                   {},
                   {{0.05, {0x99, 38, 100}},
                    {0.1, {0x89, 38, 0}},
                    {0.6, {0x99, 42, 100}},
                    {0.65, {0x89, 42, 0}}},
                   [](const Sound& edited, const Sound& plain) {
                     // Measured against the plain render, because the drum may not sit in the
                     // centre by default: a share of 0.5 there must rise above 0.75.
                     EXPECT_GT(LeftShare(edited, 0.05, 0.3), LeftShare(plain, 0.05, 0.3) + 0.25);
                     EXPECT_NEAR(LeftShare(edited, 0.6, 0.8), LeftShare(plain, 0.6, 0.8), 0.03);
                   }},
        RenderCase{"DrumLevelZeroSilencesThatNote",
                   {GsDataSet(0x41, 0x02, 38, {0})},
                   {},
                   {{0.05, {0x99, 38, 100}}, {0.1, {0x89, 38, 0}}},
                   [](const Sound& edited, const Sound& plain) {
                     // One hundredth is -40 dB. A silent reference fails as well, since 0 is not
                     // less than 0.
                     EXPECT_LT(edited.Peak(0, 0.6), 0.01 * plain.Peak(0, 0.6));
                   }},
        // Modulation to TVF cutoff at -4800 cents: the wheel closes the filter.
        RenderCase{"ControllerAssignModulationToCutoff",
                   {GsDataSet(0x40, 0x21, 0x01, {32})},
                   {},
                   {{0.05, {0x90, 60, 100}}, {0.1, {0xB0, 0x01, 0x7F}}, {0.45, {0x80, 60, 0}}},
                   [](const Sound& edited, const Sound& plain) {
                     // Both renders get the wheel at 0.1 s, so only the assignment differs between
                     // them. The centroid is taken from 0.2 s, once the wheel has moved.
                     EXPECT_LT(edited.SpectralCentroid(0.2), 0.7 * plain.SpectralCentroid(0.2));
                   }},
        RenderCase{"LongReleaseLengthensTheTail",
                   {GsDataSet(0x40, 0x11, 0x36, {114})},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     EXPECT_GT(edited.Energy(0.55, 1.0), 3 * plain.Energy(0.55, 1.0));
                   }},
        // Part 1 moves to channel 2 and part 2 is off: channel 1 has no part.
        RenderCase{"PartOnChannelTwoIgnoresChannelOne",
                   {GsDataSet(0x40, 0x11, 0x02, {1}), GsDataSet(0x40, 0x12, 0x02, {0x10})},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     EXPECT_LT(edited.Peak(0, 1), 0.001);
                     // Shows that the note does sound by default, so the silence above comes from
                     // the channel change.
                     EXPECT_GT(plain.Peak(0, 1), 0.02);
                   }},
        RenderCase{"PartOnChannelTwoPlaysChannelTwo",
                   {GsDataSet(0x40, 0x11, 0x02, {1}), GsDataSet(0x40, 0x12, 0x02, {0x10})},
                   {GsDataSet(0x40, 0x12, 0x02, {0x10})},
                   {{0.05, {0x91, 60, 100}}, {0.45, {0x81, 60, 0}}},
                   [](const Sound& edited, const Sound& plain) {
                     // The reference turns only part 2 off and leaves part 1 on channel 1, so
                     // nothing there plays channel 2. The sound must therefore come from the moved
                     // part.
                     EXPECT_GT(edited.Peak(0, 1), 0.02);
                     EXPECT_LT(plain.Peak(0, 1), 0.001);
                   }},
        RenderCase{"NoteReceiveOffSilencesThePart",
                   {GsDataSet(0x40, 0x11, 0x08, {0})},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound&) { EXPECT_LT(edited.Peak(0, 1), 0.001); }},
        RenderCase{"BadChecksumChangesNothing",
                   {BadChecksum(GsDataSet(0x40, 0x00, 0x04, {64})),
                    BadChecksum(GsDataSet(0x40, 0x11, 0x32, {14}))},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     // Had they been accepted, these messages would halve the volume and close the
                     // filter, as the cases above show. Comparing energies this closely relies on
                     // two renders of the same input coming out alike.
                     EXPECT_DOUBLE_EQ(edited.Energy(0, 1), plain.Energy(0, 1));
                   }},
        // Partial reserve, a display message and an unknown address are
        // taken without an error and change nothing audible.
        RenderCase{"UnmappedMessagesAreTaken",
                   {GsDataSet(0x40, 0x01, 0x10, {6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0}),
                    {0xF0, 0x41, 0x10, 0x45, 0x12, 0x10, 0x00, 0x00, 0x41, 0x2F, 0xF7},
                    GsDataSet(0x40, 0x00, 0x10, {1})},
                   {},
                   kNote,
                   [](const Sound& edited, const Sound& plain) {
                     // The display message has a correct checksum, 0x80 - (0x10 + 0x41) = 0x2F, so
                     // a wrong sum is not why it stays inaudible.
                     EXPECT_DOUBLE_EQ(edited.Energy(0, 1), plain.Energy(0, 1));
                   }}),
    [](const auto& info) { return info.param.name; });

// The audio driver's rendering keeps the effects: reverb level 127 leaves
// a tail there, too.
TEST(FluidRendererFloat, KeepsTheReverb) {
  if (!std::filesystem::exists(kGmSoundFont) || !std::filesystem::exists(kGsSoundFont))
    GTEST_SKIP() << "no SoundFont installed";
  // Each call opens its own renderer, so no reverb from one level can leak into the other's
  // measurement.
  const auto tail = [](uint8_t level) {
    OutputStatus status = OutputStatus::Ok();
    auto renderer = FluidRenderer::Open({kGmSoundFont, kGsSoundFont}, status);
    EXPECT_TRUE(renderer) << status.Message();
    // EXPECT_TRUE does not stop the lambda, so this keeps a null renderer from being used. The
    // final comparison then fails too, as 0 is not greater than 0.
    if (!renderer) return 0.0;
    renderer->Play(GsDataSet(0x40, 0x01, 0x33, {level}));
    std::vector<float> left(22050), right(22050);
    renderer->Play(Bytes{0x90, 60, 100});
    renderer->Render(22050, left.data(), right.data());
    renderer->Play(Bytes{0x80, 60, 0});
    renderer->Render(22050, left.data(), right.data());  // the dry note is gone after a while
    renderer->Render(22050, left.data(), right.data());
    // The sum is taken only after the third block, which starts 22050 frames after the note off,
    // so the held note itself is not counted.
    double energy = 0;
    for (size_t i = 0; i < left.size(); ++i) energy += left[i] * left[i] + right[i] * right[i];
    return energy;
  };
  EXPECT_GT(tail(127), 4 * tail(0));
}

}  // namespace
}  // namespace tavlo::host::outputs
