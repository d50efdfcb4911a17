#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gs/GsMessages.h"
#include "host/synth/GsEffects.h"
#include "host/synth/RenderRig.h"

namespace tavlo::host::outputs {
namespace {

using gs::GsDataSet;
using measure::Bytes;
using measure::Event;
using measure::Render;
using measure::Sound;

// An 80 ms middle C on part 1, and a clave hit on the drum part.
const std::vector<Event> kShortNote = {{0.05, {0x90, 60, 127}}, {0.13, {0x80, 60, 0}}};
const std::vector<Event> kClave = {{0.05, {0x99, 75, 127}}, {0.1, {0x89, 75, 0}}};

Bytes ReverbMacro(uint8_t macro) { return GsDataSet(0x40, 0x01, 0x30, {macro}); }
Bytes ChorusMacro(uint8_t macro) { return GsDataSet(0x40, 0x01, 0x38, {macro}); }
// The reverb and chorus send of part 1 and of the drum part (10).
Bytes ReverbSend(uint8_t value, int part = 0x11) {
  return GsDataSet(0x40, static_cast<uint8_t>(part), 0x22, {value});
}
Bytes ChorusSend(uint8_t value, int part = 0x11) {
  return GsDataSet(0x40, static_cast<uint8_t>(part), 0x21, {value});
}

class GsEffectsRender : public testing::Test {
 protected:
  void SetUp() override {
    if (!measure::SoundFontsInstalled()) GTEST_SKIP() << "no SoundFont installed";
  }
};

// One note at full velocity, part level and master volume peaks near
// -6 dBFS; sixteen parts, two notes each on every beat at the defaults, stay below full
// scale without the limiter's help.
TEST_F(GsEffectsRender, LevelsOfOneNoteAndOfSixteenParts) {
  const Sound one = Render({{0xB0, 7, 127}}, {{0.05, {0x90, 60, 127}}, {0.8, {0x80, 60, 0}}}, 1.2);
  const double peak = 20 * std::log10(one.Peak(0, 1.2));
  std::printf("one note: %.1f dBFS\n", peak);
  EXPECT_NEAR(peak, -6, 1.5);
  const Sound quieter =
      Render({{0xB0, 7, 127}}, {{0.05, {0x90, 60, 127}}, {0.8, {0x80, 60, 0}}}, 1.2, -6);
  EXPECT_NEAR(quieter.Peak(0, 1.2) / one.Peak(0, 1.2), 0.5, 0.01);

  std::vector<Bytes> programs;
  std::vector<Event> song;
  const uint8_t tones[16] = {0, 33, 48, 25, 61, 73, 19, 81, 4, 0, 40, 56, 11, 52, 89, 29};
  for (uint8_t channel = 0; channel < 16; ++channel) {
    if (channel != 9) programs.push_back({static_cast<uint8_t>(0xC0 | channel), tones[channel]});
    for (int beat = 0; beat < 4; ++beat) {
      const double at = 0.05 + beat * 0.25;
      for (const uint8_t key : {48, 55}) {
        const auto note = static_cast<uint8_t>(channel == 9 ? 35 + key % 12 : key + channel % 3);
        song.push_back({at, {static_cast<uint8_t>(0x90 | channel), note, 100}});
      }
    }
  }
  const Sound all = Render(programs, song, 2.0);
  std::printf("sixteen parts: %.1f dBFS\n", 20 * std::log10(all.Peak(0, 2.0)));
  EXPECT_LT(all.Peak(0, 2.0), 0.98);
  EXPECT_GT(all.Peak(0, 2.0), 0.9);
}

// The reverb types FluidSynth's reverb plays: a full send leaves a tail.
TEST_F(GsEffectsRender, ReverbSendLeavesATailOnEveryRoomAndHall) {
  for (uint8_t macro = 0; macro < 6; ++macro) {
    const Sound wet = Render({ReverbMacro(macro), ReverbSend(127)}, kShortNote, 1.2);
    const Sound dry = Render({ReverbMacro(macro), ReverbSend(0)}, kShortNote, 1.2);
    const double gain = 10 * std::log10(wet.Energy(0.38, 1.13) / dry.Energy(0.38, 1.13));
    std::printf("reverb macro %d: tail +%.1f dB\n", macro, gain);
    EXPECT_GE(gain, 3) << "macro " << int{macro};
  }
}

// Delay: echoes at the delay time, each the feedback's share of the last.
TEST_F(GsEffectsRender, DelayEchoesFallByTheFeedback) {
  const std::vector<Bytes> setup = {ReverbMacro(6), GsDataSet(0x40, 0x01, 0x33, {127}),
                                    ReverbSend(127, 0x10)};
  const Sound wet = Render(setup, kClave, 1.2).Minus(Render({ReverbMacro(6)}, kClave, 1.2));
  const double delay = GsEffects::DelaySeconds(32);
  const double feedback = GsEffects::DelayFeedback(40);
  const auto [lag, correlation] = wet.Repeat(0, 1.2, 0.7 * delay, 1.3 * delay);
  std::printf("delay %.4f s (expected %.4f), correlation %.2f\n", lag, delay, correlation);
  EXPECT_NEAR(lag, delay, 0.05 * delay);
  const auto echo = [&](int n) { return wet.Peak(0.04 + n * delay, 0.04 + (n + 0.6) * delay); };
  std::printf("echoes %.4f %.4f %.4f\n", echo(1), echo(2), echo(3));
  EXPECT_NEAR(echo(2) / echo(1), feedback, 0.2 * feedback);
  EXPECT_NEAR(echo(3) / echo(2), feedback, 0.2 * feedback);
  EXPECT_LT(wet.Peak(0, 0.04 + 0.9 * delay), 0.01 * echo(1));
}

// Panning Delay: the first echo on the left, the second on the right.
TEST_F(GsEffectsRender, PanningDelayAlternatesSides) {
  const std::vector<Bytes> setup = {ReverbMacro(7), GsDataSet(0x40, 0x01, 0x33, {127}),
                                    GsDataSet(0x40, 0x01, 0x35, {80}), ReverbSend(127, 0x10)};
  const Sound wet = Render(setup, kClave, 1.2).Minus(Render({ReverbMacro(7)}, kClave, 1.2));
  const double delay = GsEffects::DelaySeconds(64);
  const auto leftShare = [&](int n) {
    const double from = 0.04 + n * delay, to = from + 0.6 * delay;
    return wet.LeftEnergy(from, to) / wet.Energy(from, to);
  };
  EXPECT_GT(leftShare(1), 0.9);
  EXPECT_LT(leftShare(2), 0.1);
  EXPECT_GT(leftShare(3), 0.9);
}

// Feedback Chorus, Flanger and the Short Delays each sound unlike Chorus 3.
TEST_F(GsEffectsRender, EveryChorusTypeDiffersFromChorusThree) {
  const std::vector<Event> note = {{0.05, {0x90, 60, 100}}, {0.85, {0x80, 60, 0}}};
  const auto render = [&](uint8_t macro) {
    return Render({ChorusMacro(macro), GsDataSet(0x40, 0x01, 0x3A, {127}), ChorusSend(127)}, note,
                  1.2);
  };
  const Sound chorus3 = render(2);
  for (uint8_t macro = 4; macro < 8; ++macro) {
    const Sound edited = render(macro);
    const double differs = edited.Minus(chorus3).Energy(0.1, 1.0) / chorus3.Energy(0.1, 1.0);
    std::printf("chorus macro %d differs by %.2f of the energy\n", macro, differs);
    EXPECT_GT(differs, 0.1) << "macro " << int{macro};
  }
  // A Short Delay's echo is there at its time (100 ms at its macro's delay).
  const Sound dry = Render({ChorusMacro(6)}, kClave, 1.0);
  const Sound echo =
      Render({ChorusMacro(6), GsDataSet(0x40, 0x01, 0x3A, {127}), ChorusSend(127, 0x10)}, kClave,
             1.0)
          .Minus(dry);
  EXPECT_NEAR(echo.Onset(0.01) - dry.Onset(0.01), 0.1, 0.005);
}

// The pre-LPFs darken what the effects return.
TEST_F(GsEffectsRender, PreLpfDarkensTheWetSound) {
  struct Case {
    const char* name;
    std::vector<Bytes> setup;
    Bytes lowPass;
    std::vector<Event> events;
    double from;
  };
  const std::vector<Case> cases = {
      {"Hall 1",
       {ReverbMacro(3), GsDataSet(0x40, 0x01, 0x32, {0}), ReverbSend(127)},
       GsDataSet(0x40, 0x01, 0x32, {7}),
       kShortNote,
       0.3},
      {"Delay",
       {ReverbMacro(6), ReverbSend(127)},
       GsDataSet(0x40, 0x01, 0x32, {7}),
       kShortNote,
       0.2},
      {"Chorus 3",
       {ChorusMacro(2), ChorusSend(127)},
       GsDataSet(0x40, 0x01, 0x39, {7}),
       kShortNote,
       0.06},
      {"Short Delay",
       {ChorusMacro(6), ChorusSend(127)},
       GsDataSet(0x40, 0x01, 0x39, {7}),
       kShortNote,
       0.16},
  };
  for (const Case& c : cases) {
    std::vector<Bytes> dark = c.setup;
    dark.push_back(c.lowPass);
    std::vector<Bytes> none = c.setup;
    none.push_back(ReverbSend(0));
    none.push_back(ChorusSend(0));
    const Sound dry = Render(none, c.events, 1.2);
    const Sound plain = Render(c.setup, c.events, 1.2).Minus(dry);
    const Sound darkened = Render(dark, c.events, 1.2).Minus(dry);
    std::printf("%s: wet centroid %.0f Hz, with pre-LPF 7 %.0f Hz\n", c.name,
                plain.SpectralCentroid(c.from), darkened.SpectralCentroid(c.from));
    EXPECT_LT(darkened.SpectralCentroid(c.from), 0.75 * plain.SpectralCentroid(c.from)) << c.name;
  }
}

}  // namespace
}  // namespace tavlo::host::outputs

namespace tavlo::host::outputs {
namespace {

// The effect stage alone, on a part's dry sound given sample by sample.
std::vector<float> MixMono(GsEffects& effects, const std::vector<float>& dry, float reverbSend) {
  std::vector<float> left(dry.size()), right(dry.size()), silence(dry.size());
  GsEffects::Block block;
  block.frames = static_cast<int>(dry.size());
  for (auto& channel : block.dry) channel = silence.data();
  block.dry[0] = block.dry[1] = dry.data();
  block.reverb = {silence.data(), silence.data()};
  block.chorus = {silence.data(), silence.data()};
  block.reverbSend[0] = reverbSend;
  effects.Mix(block, left.data(), right.data());
  return left;
}

// A click through the Delay comes back after the delay time to the frame,
// each echo the feedback's share of the one before.
TEST(GsEffectsStage, DelayEchoesAtItsFrames) {
  gs::GsMemory state;
  state.Apply(GsDataSet(0x40, 0x01, 0x30, {6}));
  state.Apply(GsDataSet(0x40, 0x01, 0x33, {127}));
  state.Apply(GsDataSet(0x40, 0x01, 0x34, {40}));
  GsEffects effects(48000);
  effects.Set(state);
  std::vector<float> dry(48000);
  dry[100] = 0.5F;
  const std::vector<float> out = MixMono(effects, dry, 1);
  const double delay = GsEffects::DelaySeconds(40) * 48000;
  const auto echo = [&](int n) {
    const auto at = static_cast<size_t>(100 + n * delay);
    return out[at - 1] + out[at] + out[at + 1] + out[at + 2];
  };
  EXPECT_NEAR(echo(1), 0.5, 1e-4);
  EXPECT_NEAR(echo(2) / echo(1),
              GsEffects::DelayFeedback(state.System(gs::GsSystem::ReverbDelayFeedback)), 1e-4);
  EXPECT_NEAR(out[100], 0.5, 1e-6);
  EXPECT_NEAR(*std::max_element(out.begin() + 101, out.begin() + 100 + static_cast<int>(delay) - 1),
              0, 1e-7);
}

// A predelay turned off and on again brings back nothing of what the reverb
// returned before: its lines are not written while it is off.
TEST(GsEffectsStage, PredelayTurnedOnAgainHoldsNoOldReturn) {
  gs::GsMemory state;
  state.Apply(GsDataSet(0x40, 0x01, 0x30, {6}));    // Delay
  state.Apply(GsDataSet(0x40, 0x01, 0x33, {127}));  // its level
  state.Apply(GsDataSet(0x40, 0x01, 0x35, {0}));    // one echo, no repeats
  const auto predelay = [&](uint8_t milliseconds) {
    state.Apply(GsDataSet(0x40, 0x01, 0x37, {milliseconds}));
  };
  predelay(100);
  GsEffects effects(48000);
  effects.Set(state);
  std::vector<float> tone(24000), silence(48000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5F * std::sin(static_cast<float>(i) * 0.05F);
  MixMono(effects, tone, 1);
  predelay(0);
  effects.Set(state);
  const std::vector<float> after = MixMono(effects, silence, 1);
  EXPECT_EQ(after.back(), 0);
  predelay(100);
  effects.Set(state);
  const std::vector<float> again = MixMono(effects, silence, 1);
  const auto loudest = std::max_element(again.begin(), again.end(),
                                        [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_EQ(*loudest, 0) << "at frame " << loudest - again.begin();
}

// The limiter holds a sound four times too loud below full scale, and lets
// a quiet one through untouched.
TEST(GsEffectsStage, TheLimiterHoldsPeaksBelowFullScale) {
  GsEffects effects(44100);
  effects.Set(gs::GsMemory());
  std::vector<float> loud(44100), quiet(44100);
  for (size_t i = 0; i < loud.size(); ++i) {
    loud[i] = 4.0F * std::sin(static_cast<float>(i) * 0.05F);
    quiet[i] = 0.25F * std::sin(static_cast<float>(i) * 0.05F);
  }
  const std::vector<float> limited = MixMono(effects, loud, 0);
  double peak = 0;
  for (const float x : limited) peak = std::max(peak, static_cast<double>(std::abs(x)));
  EXPECT_LE(peak, 0.97 + 1e-6);
  EXPECT_GT(peak, 0.9);
  GsEffects fresh(44100);
  fresh.Set(gs::GsMemory());
  const std::vector<float> untouched = MixMono(fresh, quiet, 0);
  for (size_t i = 0; i < quiet.size(); i += 97) EXPECT_FLOAT_EQ(untouched[i], quiet[i]);
}

}  // namespace
}  // namespace tavlo::host::outputs
