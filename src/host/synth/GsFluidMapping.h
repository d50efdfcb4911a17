#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gs/GsMemory.h"

struct _fluid_synth_t;
struct _fluid_voice_t;
struct _fluid_mod_t;

namespace tavlo::host::outputs {

// Carries a GS state over to FluidSynth with FluidSynth's own means: part p
// plays on FluidSynth's channel p; master volume is the gain; the reverb and
// chorus values set its effects; vibrato, filter and envelope are offsets of
// the channel's generators; scale tuning is a tuning of the channel. What
// belongs to one note (drum map values, controller assignment) is set on the
// voices of that note as it starts.
class GsFluidMapping {
 public:
  GsFluidMapping(_fluid_synth_t* synth, const gs::GsMemory& state);
  ~GsFluidMapping();
  GsFluidMapping(const GsFluidMapping&) = delete;
  GsFluidMapping& operator=(const GsFluidMapping&) = delete;

  // Sets everything anew (after a reset).
  void ApplyAll();
  void Apply(const gs::GsUpdate& update);
  // A note-on on a part: the part's velocity sense, and what the drum map
  // and the controller assignment give its voices.
  void NoteOn(int part, int key, int velocity);
  // Pan, from control change 10 or the part's own value.
  void Pan(int part, int value);

 private:
  void ApplyGain();
  void ApplyReverb();
  void ApplyChorus();
  void ApplyPartParameter(int part, int offset);
  void ApplyScaleTuning(int part);
  void ApplyAssign(int part);
  bool DrumNoteEdited(int map, int key) const;
  void AdjustDrumVoice(_fluid_voice_t* voice, int part, int map, int key);
  void AssignVoice(_fluid_voice_t* voice, int part);

  _fluid_synth_t* synth_;
  const gs::GsMemory& state_;
  float baseGain_;
  _fluid_mod_t* mod_;  // scratch modulator; voices take copies
  std::vector<_fluid_voice_t*> voices_;
  std::array<bool, gs::GsMemory::kParts> assigned_{};  // an assignment differs from the defaults
  std::array<bool, gs::GsMemory::kParts> tuned_{};     // the part plays its scale tuning
  unsigned random_ = 1;
};

}  // namespace tavlo::host::outputs
