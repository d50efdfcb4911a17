/*
 * Plays the current part, or its whole group, from the computer keyboard and from incoming MIDI
 * messages. Play turns changes in the key matrix into strokes for KeyStep, while Forward takes
 * finished three-byte messages; both get their targets from SoundingParts, send one message per
 * part and mark notes through MarkNote. The model's instrumentNote carries the latest note to the
 * Part2 display. Play also decides whether the typed character in lastKey survives, so a key that
 * sounds is not taken as typing as well.
 */
#include "app/KeyboardInstrument.h"

#include "app/CommandTable.h"
#include "app/MenuLines.h"
#include "app/RowText.h"
#include "host/KeyScript.h"
#include "params/PartGraph.h"

namespace tavlo::app {
namespace {

using host::Pc98Key;

// Offset 5 is the sample base itself. With a base of 60, a C, Q (1) plays 56, D (5) plays 60 and R
// (6) plays 61, so the upper row has its black keys where a piano has them.
struct KeyOffset {
  Pc98Key key;
  int offset;  // the note is the part's sample base + offset - 5
};

// Black keys, then white keys, in the order they are handled.
constexpr KeyOffset kUpperRows[] = {
    {Pc98Key::Q, 1},  {Pc98Key::W, 3},          {Pc98Key::R, 6},      {Pc98Key::T, 8},
    {Pc98Key::U, 11}, {Pc98Key::I, 13},         {Pc98Key::O, 15},     {Pc98Key::At, 18},
    {Pc98Key::A, 2},  {Pc98Key::S, 4},          {Pc98Key::D, 5},      {Pc98Key::F, 7},
    {Pc98Key::G, 9},  {Pc98Key::H, 10},         {Pc98Key::J, 12},     {Pc98Key::K, 14},
    {Pc98Key::L, 16}, {Pc98Key::Semicolon, 17}, {Pc98Key::Colon, 19},
};
// These are the offsets of the white keys A to Colon above, so C and D play the same note until
// CAPS moves this row down.
constexpr KeyOffset kLowerRow[] = {
    {Pc98Key::Z, 2},       {Pc98Key::X, 4},      {Pc98Key::C, 5},           {Pc98Key::V, 7},
    {Pc98Key::B, 9},       {Pc98Key::N, 10},     {Pc98Key::M, 12},          {Pc98Key::Comma, 14},
    {Pc98Key::Period, 16}, {Pc98Key::Slash, 17}, {Pc98Key::Underscore, 19},
};

constexpr int kPart2Mode = static_cast<int>(Mode::Part2);
constexpr int kUserMode = static_cast<int>(Mode::User);
// Rows 12 and up are the Part2 screen's columns, whose panel shows the
// keyboard strip.
constexpr int kFirstStripRow = 12;
// Colour of the box put over a released note before the strip is drawn again.
constexpr int kReleaseMark = 5;
constexpr int kPedalBase = 64;  // Hold1, Portamento, Sostenuto, Soft: 64-67

// Covers the note keys only; the pedal key NFER is not among them.
bool IsInstrumentKey(Pc98Key key) {
  for (const KeyOffset& k : kUpperRows)
    if (k.key == key) return true;
  for (const KeyOffset& k : kLowerRow)
    if (k.key == key) return true;
  return false;
}

// On the Part2 screen "/" is the screen's solo key, not a note.
bool ScreenOwnsKey(Pc98Key key, int currentMode) {
  return key == Pc98Key::Slash && currentMode == kPart2Mode;
}

}  // namespace

KeyboardInstrument::KeyboardInstrument(console::Console& console, params::ParameterModel& model,
                                       midi::SendPath& sendPath)
    : console_(console), model_(model), send_(sendPath) {}

bool KeyboardInstrument::Sounds() const {
  // Values below ChannelOff are channel numbers that can be added to a status byte, which is why
  // Play and Forward test this before they send.
  return model_.Channel(model_.currentPart) < params::Row::ChannelOff;
}

KeyboardInstrument::Parts KeyboardInstrument::SoundingParts() const {
  Parts parts;
  const int current = model_.currentPart;
  const int group = model_.partGroup[current];
  // Group 0 stands for no group. The current part's own channel is not tested here, since both
  // callers have done so through Sounds.
  if (group == 0) {
    parts.part[parts.count++] = current;
    return parts;
  }
  // Members that are switched off are skipped. Parts are numbered from 1 and are listed in
  // ascending order, wherever the current part stands.
  for (int p = 1; p <= params::kParts; ++p)
    if (model_.partGroup[p] == group && model_.Channel(p) < params::Row::ChannelOff)
      parts.part[parts.count++] = p;
  return parts;
}

void KeyboardInstrument::Play(std::string& lastKey, int currentMode) {
  // With the current part off, the menu lines for SHIFT and XFER are not updated either, and
  // lastKey stays as typed.
  if (!Sounds()) return;
  const Parts parts = SoundingParts();
  bool used = false;

  Stroke stroke{.status = 0x90, .velocity = model_.sampleVelocity};
  // KeyStep has to stand left of the ||: on the right it would be skipped once used is true, and a
  // second key changing in the same call would be lost.
  for (const KeyOffset& k : kUpperRows)
    used = KeyStep(k.key, k.offset, KeyKind::Note, stroke, parts, currentMode) || used;

  // CAPS drops the lower row an octave at the sample velocity; without it
  // the row plays at full velocity.
  if (console_.Held(Pc98Key::Caps))
    stroke.transposition = -12;
  else
    stroke.velocity = 127;
  for (const KeyOffset& k : kLowerRow)
    if (!ScreenOwnsKey(k.key, currentMode))
      used = KeyStep(k.key, k.offset, KeyKind::Note, stroke, parts, currentMode) || used;

  stroke.transposition = 0;
  // The pedal keeps the velocity left by the lower row as its pressed value: 127, or the sample
  // velocity while CAPS is held.
  stroke.status = 0xB0;
  // A pedalSelect of 2 gives controller 66, Sostenuto.
  stroke.controller = kPedalBase + model_.pedalSelect;
  used = KeyStep(Pc98Key::Nfer, 0, KeyKind::Pedal, stroke, parts, currentMode) || used;

  if (console_.Changed(Pc98Key::Shift))
    PrintMenuLine(console_, CommandMenuLine(console_.Held(Pc98Key::Shift)));
  if (console_.Changed(Pc98Key::Xfer))
    PrintMenuLine(console_, console_.Held(Pc98Key::Xfer) ? kMenuLine3 : CommandMenuLine(false));

  // A release counts as used just like a press, so either one drops the character.
  if (used)
    lastKey.clear();
  else
    HideRepeats(lastKey, currentMode);
}

// A held key repeats its character without a change in the key matrix; the
// repeats of a key that plays are not typing either.
void KeyboardInstrument::HideRepeats(std::string& lastKey, int currentMode) const {
  if (lastKey.size() != 1) return;
  const std::optional<Pc98Key> key = host::KeyOfCharacter(lastKey[0]);
  // The key must still be down: a character whose key is already up stays as typing, as does "/"
  // on the Part2 screen.
  if (key && IsInstrumentKey(*key) && !ScreenOwnsKey(*key, currentMode) && console_.Held(*key))
    lastKey.clear();
}

bool KeyboardInstrument::KeyStep(Pc98Key key, int offset, KeyKind kind, const Stroke& stroke,
                                 const Parts& parts, int currentMode) {
  // True reports a change of the key, even when each part's note was out of range and nothing was
  // sent.
  if (!console_.Changed(key)) return false;
  const bool pressed = console_.Held(key);
  // With CAPS, Z (2) becomes -10, so a base of 60 gives note 45 instead of 57.
  offset += stroke.transposition;
  bool released = false;
  for (int i = 0; i < parts.count; ++i) {
    const int p = parts.part[i];
    // Each part has its own sample base, so one key can sound different notes across a group. The
    // highest-numbered part's note is the one that remains in instrumentNote.
    const int note = model_.SampleBase(p) + offset - 5;
    model_.instrumentNote = note;
    // A low sample base with the lower offsets, or CAPS, can leave the
    // note range: such a note is not played.
    if (kind == KeyKind::Note && (note < 0 || note > 127)) continue;
    if (kind == KeyKind::Note) released = MarkNote(p, note, pressed, currentMode) || released;
    const uint8_t data = static_cast<uint8_t>(kind == KeyKind::Note ? note : stroke.controller);
    // A release is the same message with 0 as its last byte, which MIDI reads as note off for 0x90
    // and as pedal up here. Note 60 at velocity 100 on channel value 9 is 99 3C 64 in hex, and its
    // release 99 3C 00.
    const std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(stroke.status + model_.Channel(p)),
                                          data,
                                          static_cast<uint8_t>(pressed ? stroke.velocity : 0)};
    send_.SendBytes(bytes);
  }
  // One redraw after the loop serves all the parts released by this key.
  if (released) RedrawStrip();
  // On a release this still shows the stroke's velocity, not the 0 that was sent.
  ShowOnPart2(stroke.velocity, currentMode);
  return true;
}

// Returns true only when a release box was drawn, which tells the caller to redraw the strip.
bool KeyboardInstrument::MarkNote(int part, int note, bool on, int currentMode) {
  bool releaseMark = false;
  if (model_.currentRow > kFirstStripRow - 1) {
    console_.SetViewport(params::kGraphLeft, params::kGraphTop, params::kGraphRight,
                         params::kGraphBottom, -1, -1, false);
    // Two x steps per semitone, counted from note 24: note 60 starts at 72.
    const int x = 2 * note - 48;
    console_.Box(x, 3, x + 1, 3 + 8, on ? console_.Roles().colRhythm : kReleaseMark);
    console_.ResetViewport();
    releaseMark = !on;
  }
  if (currentMode != kUserMode) {
    if (on)
      PrintChannel(console_, model_, part, 0, console::kCyan);
    else
      PrintChannel(console_, model_, part, console::kCyan);
  }
  return releaseMark;
}

void KeyboardInstrument::RedrawStrip() {
  console_.SetViewport(params::kGraphLeft, params::kGraphTop, params::kGraphRight,
                       params::kGraphBottom, -1, -1, false);
  params::DrawKeyboardStrip(console_);
  // Without the reset, later drawing would still go through the graph's viewport.
  console_.ResetViewport();
}

void KeyboardInstrument::ShowOnPart2(int velocity, int currentMode) {
  if (currentMode != kPart2Mode) return;
  console_.SetColour(console::kYellow);
  console_.LocateRowColumn(7, 43);
  console_.PrintUsing("###", velocity);
  console_.LocateRowColumn(7, 56);
  console_.PrintUsing("###", model_.instrumentNote);
}

void KeyboardInstrument::Forward(std::span<const uint8_t> message, int currentMode) {
  if (message.size() != 3 || !Sounds()) return;
  const uint8_t kind = message[0] & 0xF0;
  // Note off, note on, key pressure, controller and pitch bend pass. Program change and channel
  // pressure have two bytes, and system messages carry no channel to replace.
  if (kind != 0x80 && kind != 0x90 && kind != 0xA0 && kind != 0xB0 && kind != 0xE0) return;
  const Parts parts = SoundingParts();
  const bool note = kind == 0x80 || kind == 0x90;
  // A note on with velocity 0 is a release by MIDI convention.
  const bool on = kind == 0x90 && message[2] != 0;
  bool released = false;
  for (int i = 0; i < parts.count; ++i) {
    const int p = parts.part[i];
    if (note) {
      model_.instrumentNote = message[1];
      released = MarkNote(p, message[1], on, currentMode) || released;
    }
    // The sender's channel is dropped for the part's own: 93 3C 64 goes out as 90 3C 64 for a part
    // on channel value 0. The note number is kept, without the sample base.
    const std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(kind | model_.Channel(p)),
                                          message[1], message[2]};
    send_.SendBytes(bytes);
  }
  if (released) RedrawStrip();
  if (note) ShowOnPart2(message[2], currentMode);
}

}  // namespace tavlo::app
