#include "host/synth/GsFluidMapping.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include "host/synth/GsEffects.h"

namespace tavlo::host::outputs {
namespace {

// Steps of the part values (64 = the tone as it is), in the generators'
// units: cents, timecents and centibels.
constexpr float kVibratoRateCents = 24;  // +-50 steps: a quarter to four times the rate
constexpr float kVibratoDepthCents = 2;  // +50: a vibrato of 100 cents
constexpr float kVibratoDelayTimecents = 24;
constexpr float kCutoffCents = 100;        // -50: five octaves lower
constexpr float kResonanceCentibels = 4;   // +50: a 20 dB peak
constexpr float kEnvelopeTimecents = 100;  // +-50: about 18 times longer or shorter

// Reverb characters Room 1-3, Hall 1-2 and Plate as FluidSynth's room
// size (at the longest time), damping and width.
constexpr float kRoomSize[6] = {0.55F, 0.65F, 0.75F, 0.9F, 1.0F, 0.8F};
constexpr float kDamping[6] = {0.3F, 0.25F, 0.2F, 0.15F, 0.1F, 0.05F};
constexpr float kWidth[6] = {0.5F, 0.6F, 0.7F, 0.9F, 1.0F, 0.8F};

int Offset(uint8_t value) { return static_cast<int>(value) - 64; }

}  // namespace

GsFluidMapping::GsFluidMapping(fluid_synth_t* synth, const gs::GsMemory& state)
    : synth_(synth), state_(state), baseGain_(fluid_synth_get_gain(synth)), mod_(new_fluid_mod()) {
  voices_.resize(static_cast<size_t>(fluid_synth_get_polyphony(synth)) + 1);
}

GsFluidMapping::~GsFluidMapping() { delete_fluid_mod(mod_); }

void GsFluidMapping::ApplyAll() {
  ApplyGain();
  ApplyReverb();
  ApplyChorus();
  for (int part = 0; part < gs::GsMemory::kParts; ++part) {
    for (int offset :
         {0x15, 0x19, 0x1C, 0x21, 0x22, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37})
      ApplyPartParameter(part, offset);
    fluid_synth_deactivate_tuning(synth_, part, 1);  // whatever a reset left there
    tuned_[part] = false;
    ApplyScaleTuning(part);
    ApplyAssign(part);
  }
}

void GsFluidMapping::Apply(const gs::GsUpdate& update) {
  const int last = update.first + update.count - 1;
  const auto touches = [&](int from, int to) { return update.first <= to && last >= from; };
  switch (update.kind) {
    case gs::GsUpdate::Kind::Reset:
      ApplyAll();
      return;
    case gs::GsUpdate::Kind::System:
      if (touches(0x0004, 0x0004)) ApplyGain();
      if (touches(0x0130, 0x0137)) ApplyReverb();
      if (touches(0x0138, 0x013F)) ApplyChorus();
      return;
    case gs::GsUpdate::Kind::Part:
      for (int offset = update.first; offset <= last && offset < 0x40; ++offset)
        ApplyPartParameter(update.index, offset);
      if (touches(0x40, 0x4B)) ApplyScaleTuning(update.index);
      return;
    case gs::GsUpdate::Kind::Assign:
      ApplyAssign(update.index);
      return;
    default:
      return;  // drum map values take effect with the next note
  }
}

void GsFluidMapping::ApplyGain() {
  fluid_synth_set_gain(synth_, baseGain_ * state_.System(gs::GsSystem::MasterVolume) / 127.0F);
}

void GsFluidMapping::ApplyReverb() {
  const int character = state_.System(gs::GsSystem::ReverbCharacter);
  // The delays are the effect stage's own (GsEffects); the pre-LPF is its
  // filter on what the reverb returns.
  const bool fluid = GsEffects::FluidReverb(character);
  fluid_synth_reverb_on(synth_, -1, fluid);
  if (!fluid) return;
  const float time = state_.System(gs::GsSystem::ReverbTime) / 127.0F;
  fluid_synth_set_reverb_group_roomsize(synth_, -1, std::min(1.0F, time * kRoomSize[character]));
  fluid_synth_set_reverb_group_damp(synth_, -1, kDamping[character]);
  fluid_synth_set_reverb_group_width(synth_, -1, kWidth[character]);
  fluid_synth_set_reverb_group_level(synth_, -1, state_.System(gs::GsSystem::ReverbLevel) / 127.0);
}

void GsFluidMapping::ApplyChorus() {
  const int macro = state_.System(gs::GsSystem::ChorusMacro);
  // Feedback Chorus, Flanger and the Short Delays are the effect stage's.
  const bool fluid = GsEffects::FluidChorus(macro);
  fluid_synth_chorus_on(synth_, -1, fluid);
  if (!fluid) return;
  fluid_synth_set_chorus_group_nr(synth_, -1, 3 + state_.System(gs::GsSystem::ChorusFeedback) / 32);
  fluid_synth_set_chorus_group_level(synth_, -1, state_.System(gs::GsSystem::ChorusLevel) / 32.0);
  fluid_synth_set_chorus_group_speed(
      synth_, -1, std::clamp(0.1 + state_.System(gs::GsSystem::ChorusRate) * 0.06, 0.1, 5.0));
  fluid_synth_set_chorus_group_depth(synth_, -1,
                                     state_.System(gs::GsSystem::ChorusDepth) / 127.0 * 16 +
                                         state_.System(gs::GsSystem::ChorusDelay) / 127.0 * 8);
  fluid_synth_set_chorus_group_type(synth_, -1, FLUID_CHORUS_MOD_SINE);
}

void GsFluidMapping::ApplyPartParameter(int part, int offset) {
  const uint8_t value = state_.Part(part, static_cast<gs::GsPart>(offset));
  const auto gen = [&](int generator, float amount) {
    fluid_synth_set_gen(synth_, part, generator, amount);
  };
  switch (static_cast<gs::GsPart>(offset)) {
    case gs::GsPart::ToneBank:
      // The tone changes at once, as on a module, not with the next program.
      fluid_synth_cc(synth_, part, 0, value);
      fluid_synth_program_change(synth_, part, state_.Part(part, gs::GsPart::Program));
      break;
    case gs::GsPart::Program:
      fluid_synth_program_change(synth_, part, value);
      break;
    case gs::GsPart::ReceiveChannel:
      fluid_synth_all_notes_off(synth_, part);  // its note-offs now come from elsewhere
      break;
    case gs::GsPart::Rhythm:
      fluid_synth_set_channel_type(synth_, part,
                                   value == 0 ? CHANNEL_TYPE_MELODIC : CHANNEL_TYPE_DRUM);
      fluid_synth_program_change(synth_, part, state_.Part(part, gs::GsPart::Program));
      break;
    case gs::GsPart::Level:
      fluid_synth_cc(synth_, part, 7, value);
      break;
    case gs::GsPart::Pan:
      Pan(part, value == 0 ? 64 : value);  // 0 is random: left to the tone
      break;
    case gs::GsPart::ChorusSend:
      fluid_synth_cc(synth_, part, 93, value);
      break;
    case gs::GsPart::ReverbSend:
      fluid_synth_cc(synth_, part, 91, value);
      break;
    case gs::GsPart::VibratoRate:
      gen(GEN_VIBLFOFREQ, Offset(value) * kVibratoRateCents);
      break;
    case gs::GsPart::VibratoDepth:
      // Below 64 the tone keeps its own vibrato: a negative depth would only
      // turn the vibrato upside down.
      gen(GEN_VIBLFOTOPITCH, std::max(0, Offset(value)) * kVibratoDepthCents);
      break;
    case gs::GsPart::VibratoDelay:
      gen(GEN_VIBLFODELAY, Offset(value) * kVibratoDelayTimecents);
      break;
    case gs::GsPart::Cutoff:
      gen(GEN_FILTERFC, Offset(value) * kCutoffCents);
      break;
    case gs::GsPart::Resonance:
      gen(GEN_FILTERQ, Offset(value) * kResonanceCentibels);
      break;
    case gs::GsPart::Attack:
      gen(GEN_VOLENVATTACK, Offset(value) * kEnvelopeTimecents);
      gen(GEN_MODENVATTACK, Offset(value) * kEnvelopeTimecents);
      break;
    case gs::GsPart::Decay:
      gen(GEN_VOLENVDECAY, Offset(value) * kEnvelopeTimecents);
      gen(GEN_MODENVDECAY, Offset(value) * kEnvelopeTimecents);
      break;
    case gs::GsPart::Release:
      gen(GEN_VOLENVRELEASE, Offset(value) * kEnvelopeTimecents);
      gen(GEN_MODENVRELEASE, Offset(value) * kEnvelopeTimecents);
      break;
    default:
      break;  // taken, but with no counterpart here
  }
}

void GsFluidMapping::Pan(int part, int value) {
  // FluidSynth's pan moves each voice by the same amount, so a tone made of
  // a stereo pair of samples hardly leaves the middle; its balance silences
  // the other side, so such a tone goes where a mono one goes.
  fluid_synth_cc(synth_, part, 10, value);
  fluid_synth_cc(synth_, part, 8, value);
}

void GsFluidMapping::ApplyScaleTuning(int part) {
  double cents[12];
  bool flat = true;
  for (int note = 0; note < 12; ++note) {
    cents[note] = Offset(state_.ScaleTuning(part, note));
    flat = flat && cents[note] == 0;
  }
  if (flat) {
    if (tuned_[part]) fluid_synth_deactivate_tuning(synth_, part, 1);
    tuned_[part] = false;
    return;
  }
  // One tuning program per part, in bank 0; once the part plays it, a new
  // definition reaches the part (and its sounding notes) by itself.
  fluid_synth_activate_octave_tuning(synth_, 0, part, "GS scale tuning", cents, 1);
  if (!tuned_[part]) fluid_synth_activate_tuning(synth_, part, 0, part, 1);
  tuned_[part] = true;
}

void GsFluidMapping::ApplyAssign(int part) {
  // Pitch bend to pitch is the bend range, which FluidSynth keeps per channel.
  const int range = Offset(state_.Assign(part, gs::GsSource::PitchBend, gs::GsDestination::Pitch));
  fluid_synth_pitch_wheel_sens(synth_, part, std::max(0, range));
  bool differs = false;
  for (int s = 0; s < 6; ++s)
    for (int d = 0; d < 11; ++d) {
      const auto source = static_cast<gs::GsSource>(s);
      const auto destination = static_cast<gs::GsDestination>(d);
      if (source == gs::GsSource::PitchBend && destination == gs::GsDestination::Pitch) continue;
      differs = differs || state_.Assign(part, source, destination) !=
                               gs::GsMemory::AssignDefault(source, destination);
    }
  assigned_[part] = differs;
}

void GsFluidMapping::NoteOn(int part, int key, int velocity) {
  const int depth = state_.Part(part, gs::GsPart::VelocityDepth);
  const int offset = Offset(state_.Part(part, gs::GsPart::VelocityOffset));
  velocity = std::clamp(velocity * depth / 64 + offset, 1, 127);
  fluid_synth_noteon(synth_, part, key, velocity);
  int map = state_.DrumMap(part);
  if (map >= 0 && !DrumNoteEdited(map, key)) map = -1;
  if (map < 0 && !assigned_[part]) return;

  // The voices this note-on started: on this channel and key, with the
  // newest note ID. They are set up before any sound of them is rendered:
  // the caller keeps rendering out until this returns.
  fluid_synth_get_voicelist(synth_, voices_.data(), static_cast<int>(voices_.size()) - 1, -1);
  unsigned newest = 0;
  bool found = false;
  for (fluid_voice_t* voice : voices_) {
    if (voice == nullptr) break;
    if (fluid_voice_get_channel(voice) == part && fluid_voice_get_key(voice) == key &&
        fluid_voice_is_on(voice) && (!found || fluid_voice_get_id(voice) > newest)) {
      newest = fluid_voice_get_id(voice);
      found = true;
    }
  }
  if (!found) return;
  for (fluid_voice_t* voice : voices_) {
    if (voice == nullptr) break;
    if (fluid_voice_get_channel(voice) != part || fluid_voice_get_key(voice) != key ||
        fluid_voice_get_id(voice) != newest)
      continue;
    if (map >= 0) AdjustDrumVoice(voice, part, map, key);
    if (assigned_[part]) AssignVoice(voice, part);
  }
  // Changes of a voice wait in FluidSynth's queue until a call into the
  // synthesizer returns; this one changes nothing else.
  int ignored = 0;
  fluid_synth_get_cc(synth_, part, 0, &ignored);
}

bool GsFluidMapping::DrumNoteEdited(int map, int key) const {
  for (const gs::GsDrum parameter : {gs::GsDrum::Pitch, gs::GsDrum::Level, gs::GsDrum::Pan,
                                     gs::GsDrum::Reverb, gs::GsDrum::Chorus})
    if (state_.Drum(map, parameter, key) != gs::GsMemory::DrumDefault(parameter)) return true;
  return false;
}

void GsFluidMapping::AdjustDrumVoice(fluid_voice_t* voice, int part, int map, int key) {
  const auto value = [&](gs::GsDrum parameter) { return state_.Drum(map, parameter, key); };
  const auto incr = [&](int generator, float amount) {
    fluid_voice_gen_incr(voice, generator, amount);
    fluid_voice_update_param(voice, generator);
  };
  if (const int pitch = Offset(value(gs::GsDrum::Pitch)); pitch != 0) incr(GEN_COARSETUNE, pitch);
  if (const int level = value(gs::GsDrum::Level); level != 127)
    incr(GEN_ATTENUATION, level == 0 ? 1440.0F : -200.0F * std::log10(level / 127.0F));
  if (const int pan = value(gs::GsDrum::Pan); pan != 64) {
    int position = pan;
    if (pan == 0) {  // random, for each note
      random_ = random_ * 1103515245U + 12345U;
      position = 1 + static_cast<int>((random_ >> 16) % 127);
    }
    // A drum note's pan is a place, not an offset: a stereo sample pair
    // goes there whole.
    fluid_voice_gen_set(voice, GEN_PAN, (position - 64) * 500.0F / 63.0F);
    fluid_voice_update_param(voice, GEN_PAN);
  }
  // Reverb and chorus scale what the part sends (64 = as much as the part).
  const auto send = [&](gs::GsDrum parameter, int generator, int controller) {
    const int level = value(parameter);
    if (level == 64) return;
    int sent = 0;
    fluid_synth_get_cc(synth_, part, controller, &sent);
    const float now = fluid_voice_gen_get(voice, generator) + 200.0F * sent / 127.0F;
    incr(generator, now * (level / 64.0F - 1.0F));
  };
  send(gs::GsDrum::Reverb, GEN_REVERBSEND, 91);
  send(gs::GsDrum::Chorus, GEN_CHORUSSEND, 93);
}

void GsFluidMapping::AssignVoice(fluid_voice_t* voice, int part) {
  for (int s = 0; s < 6; ++s) {
    const auto source = static_cast<gs::GsSource>(s);
    int number = 0;
    int flags = FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_UNIPOLAR | FLUID_MOD_POSITIVE;
    switch (source) {
      case gs::GsSource::Modulation:
        number = 1;
        flags |= FLUID_MOD_CC;
        break;
      case gs::GsSource::PitchBend:
        number = FLUID_MOD_PITCHWHEEL;
        flags |= FLUID_MOD_BIPOLAR;
        break;
      case gs::GsSource::ChannelPressure:
        number = FLUID_MOD_CHANNELPRESSURE;
        break;
      case gs::GsSource::KeyPressure:
        number = FLUID_MOD_KEYPRESSURE;
        break;
      case gs::GsSource::Cc1:
        number = state_.Part(part, gs::GsPart::Cc1Controller);
        flags |= FLUID_MOD_CC;
        break;
      case gs::GsSource::Cc2:
        number = state_.Part(part, gs::GsPart::Cc2Controller);
        flags |= FLUID_MOD_CC;
        break;
    }
    for (int d = 0; d < 11; ++d) {
      const auto destination = static_cast<gs::GsDestination>(d);
      const uint8_t value = state_.Assign(part, source, destination);
      if (value == gs::GsMemory::AssignDefault(source, destination)) continue;
      int generator = -1;
      double amount = 0;
      switch (destination) {
        case gs::GsDestination::Pitch:
          if (source != gs::GsSource::PitchBend) generator = GEN_PITCH;
          amount = Offset(value) * 100.0;
          break;
        case gs::GsDestination::Cutoff:
          generator = GEN_FILTERFC;
          amount = Offset(value) * 150.0;
          break;
        case gs::GsDestination::Amplitude:
          generator = GEN_ATTENUATION;
          amount = -Offset(value) * 15.0;
          break;
        case gs::GsDestination::Lfo1Rate:
          generator = GEN_VIBLFOFREQ;
          amount = Offset(value) * 20.0;
          break;
        case gs::GsDestination::Lfo1Pitch:
          generator = GEN_VIBLFOTOPITCH;
          amount = value * 600.0 / 127.0;
          break;
        case gs::GsDestination::Lfo2Rate:
          generator = GEN_MODLFOFREQ;
          amount = Offset(value) * 20.0;
          break;
        case gs::GsDestination::Lfo2Pitch:
          generator = GEN_MODLFOTOPITCH;
          amount = value * 600.0 / 127.0;
          break;
        case gs::GsDestination::Lfo2Filter:
          generator = GEN_MODLFOTOFILTERFC;
          amount = value * 2400.0 / 127.0;
          break;
        case gs::GsDestination::Lfo2Amplitude:
          generator = GEN_MODLFOTOVOL;
          amount = value * 480.0 / 127.0;
          break;
        default:
          break;  // the vibrato LFO reaches the pitch only
      }
      if (generator < 0) continue;
      fluid_mod_set_source1(mod_, number, flags);
      fluid_mod_set_source2(mod_, FLUID_MOD_NONE, 0);
      fluid_mod_set_dest(mod_, generator);
      fluid_mod_set_amount(mod_, amount);
      fluid_voice_add_mod(voice, mod_, FLUID_VOICE_OVERWRITE);
    }
  }
}

}  // namespace tavlo::host::outputs
