#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "console/Console.h"
#include "host/Pc98Key.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::app {

// The three letter rows as a small piano that plays the current part (and
// the parts of its group), NFER as the pedal chosen with XFER + f.6 ... f.9,
// and the menu line that follows SHIFT and XFER. Runs in every pass of a key
// wait, right after the key-matrix scan; a MIDI keyboard plays the same
// parts through Forward.
class KeyboardInstrument {
 public:
  KeyboardInstrument(console::Console& console, params::ParameterModel& model,
                     midi::SendPath& sendPath);

  // Empties lastKey when one of its keys was used, so the character the key
  // also typed never reaches the screen.
  void Play(std::string& lastKey, int currentMode);

  // One channel message of a MIDI keyboard (note off/on, polyphonic
  // pressure, controller, pitch bend; its own channel is ignored): sent on
  // the receive channel of every part that sounds, the note marked on the
  // keyboard strip. Other messages are dropped.
  void Forward(std::span<const uint8_t> message, int currentMode);

  // Whether the instrument plays now (the current part's channel is on).
  bool Sounds() const;

 private:
  struct Parts {
    std::array<int, params::kParts> part{};
    int count = 0;
  };
  // How the keys of one row sound.
  struct Stroke {
    uint8_t status = 0x90;
    int velocity = 100;
    int transposition = 0;
    int controller = 0;  // the pedal's
  };
  enum class KeyKind { Note, Pedal };

  Parts SoundingParts() const;
  bool KeyStep(host::Pc98Key key, int offset, KeyKind kind, const Stroke& stroke,
               const Parts& parts, int currentMode);
  // The note's mark above the keyboard strip and the part's channel number,
  // reversed while the note sounds. True when it drew a release mark.
  bool MarkNote(int part, int note, bool on, int currentMode);
  void RedrawStrip();
  void ShowOnPart2(int velocity, int currentMode);
  void HideRepeats(std::string& lastKey, int currentMode) const;

  console::Console& console_;
  params::ParameterModel& model_;
  midi::SendPath& send_;
};

}  // namespace tavlo::app
