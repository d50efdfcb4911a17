#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RunTavlo.h"
#include "host/synth/SoundMeasure.h"

namespace tavlo::testing {
namespace {

using measure::Sound;

// Edits made with the editor's own keys (or a start-up message of
// tavlo.ini), heard on the built-in synthesizer rendering to a WAV file:
// each against the same run without the edit.
struct SoundCase {
  const char* name;
  std::string editKeys;
  std::string plainKeys;
  std::string startMessage;  // SendMs of the edited run
  std::function<void(const Sound& edited, const Sound& plain)> check;
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

Sound RenderRun(const std::string& keys, const std::string& startMessage) {
  const std::string ini =
      startMessage.empty() ? "" : "[environment]\r\nSendMs=" + startMessage + "\r\n";
  const RunResult run = RunTavlo(
      {"--mpu=none", "--serial=none", "--sb=wav:out.wav", "/N", "--keys", keys}, {}, true, ini);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  return Sound(run.ReadFile("out.wav"));
}

// The test note of key 5 (middle C on the current part) for 0.4 s, then
// all notes off and its tail.
const std::string kNote = " 5 WAIT:400 SPACE WAIT:500";

std::string Repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += " " + keys + " WAIT:1";
  return out;
}

double LeftShare(const Sound& sound) {
  return sound.LeftEnergy(0, sound.Seconds()) / sound.Energy(0, sound.Seconds());
}

class SynthSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SynthSound, EditIsHeard) {
  const SoundCase& c = GetParam();
  const Sound edited = RenderRun(c.editKeys + kNote, c.startMessage);
  const Sound plain = RenderRun(c.plainKeys + kNote, "");
  ASSERT_GT(plain.Peak(0, plain.Seconds()), 0.02);
  c.check(edited, plain);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SynthSound,
    ::testing::Values(
        // All screen: master volume 127 down to 64.
        SoundCase{"MasterVolume",
                  "F2 UP +SHIFT" + Repeat("ROLLDOWN", 6) + " -SHIFT" + Repeat("ROLLDOWN", 3), "F2",
                  "",
                  [](const Sound& edited, const Sound& plain) {
                    EXPECT_NEAR(edited.Peak(0, 2) / plain.Peak(0, 2), 0.5, 0.08);
                  }},
        // Part1: the cutoff of part 1 down to 14.
        SoundCase{"Cutoff", "F3 RIGHT RIGHT RIGHT +SHIFT" + Repeat("ROLLDOWN", 5) + " -SHIFT", "F3",
                  "",
                  [](const Sound& edited, const Sound& plain) {
                    EXPECT_LT(edited.SpectralCentroid(edited.Onset(0.01) + 0.05),
                              0.7 * plain.SpectralCentroid(plain.Onset(0.01) + 0.05));
                  }},
        // Part2: pan of part 1 hard left, and hard right.
        SoundCase{"Pan", "F4 RIGHT RIGHT +SHIFT" + Repeat("ROLLDOWN", 7) + " -SHIFT",
                  "F4 RIGHT RIGHT +SHIFT" + Repeat("ROLLUP", 7) + " -SHIFT", "",
                  [](const Sound& left, const Sound& right) {
                    EXPECT_GT(LeftShare(left), 0.8);
                    EXPECT_LT(LeftShare(right), 0.2);
                  }},
        // Part 1 moves to channel 2, where part 2 is: the test note, now on
        // channel 2, sounds on both parts, twice as loud.
        SoundCase{"ReceiveChannel", "F3 {", "F3", "",
                  [](const Sound& edited, const Sound& plain) {
                    EXPECT_NEAR(edited.Peak(0, 2) / plain.Peak(0, 2), 2.0, 0.1);
                  }},
        SoundCase{"ScaleTuning", "F3", "F3",
                  "F0 41 10 42 12 40 11 40 72 40 40 40 40 40 40 40 40 40 40 40 3D F7",
                  [](const Sound& edited, const Sound& plain) {
                    EXPECT_NEAR(edited.Pitch(edited.Onset(0.01) + 0.1) /
                                    plain.Pitch(plain.Onset(0.01) + 0.1),
                                1.0293, 0.004);
                  }},
        SoundCase{"BadChecksum", "F3", "F3", "F0 41 10 42 12 40 00 04 40 3B F7",
                  [](const Sound& edited, const Sound& plain) {
                    EXPECT_DOUBLE_EQ(edited.Energy(0, 2), plain.Energy(0, 2));
                  }},
        // Drum map 1: note 60 (the test note on part 10) hard left.
        SoundCase{"DrumPan", "F3" + Repeat("DOWN", 9), "F3" + Repeat("DOWN", 9),
                  "F0 41 10 42 12 41 04 3C 01 7E F7",
                  [](const Sound& edited, const Sound& plain) {
                    EXPECT_GT(LeftShare(edited), LeftShare(plain) + 0.25);
                  }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavlo::testing
