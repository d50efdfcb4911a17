/*
 * Keeps a table that says, for runs of neighbouring GS address fields, what the synthesizer does
 * with them, and turns it into readable text. A row holds only an area and a range of Field::at;
 * FieldsOf looks up the matching fields in the address map, RowTitle joins their names and
 * addresses, and SynthMappingTable puts title, verdict and explanation on one line per row. Names
 * and addresses thus come from the map and cannot drift from it, while the explanations are
 * written by hand. Nothing here changes any sound or keeps state between calls.
 */
#include "host/synth/SynthMapping.h"

#include <algorithm>
#include <cstdio>

namespace tavlo::host::outputs {
namespace {

using gs::Area;
using H = Heard;

// The explanations describe behaviour implemented elsewhere, so a change to a mapping needs its
// row changed too. The order here is the order of the printed table. Both ends of a range are
// inclusive: 0x013B to 0x013E takes in each field whose at lies between them, and a field added to
// the map inside that range joins the row without an edit here. For the velocity row, velocity 100
// with depth 32 and offset 74 gives 100 x 32 / 64 + 10 = 60.
constexpr SynthMappingRow kRows[] = {
    {Area::System, 0x0000, 0x0000, H::NotHeard, "FluidSynth keeps its own tuning"},
    {Area::System, 0x0004, 0x0004, H::Mapped,
     "the synthesizer's gain, in proportion (64 is half the amplitude of 127)"},
    {Area::System, 0x0005, 0x0006, H::NotHeard, "no counterpart here"},
    {Area::System, 0x007F, 0x007F, H::Mapped,
     "the GS reset: every value back to its default, every note off"},
    {Area::System, 0x0100, 0x0110, H::NotHeard, "FluidSynth shares its voices among all parts"},
    {Area::System, 0x0130, 0x0130, H::Mapped,
     "sets character, pre-LPF, level 64, time and delay feedback as a module does"},
    {Area::System, 0x0131, 0x0131, H::Approximated,
     "Room 1-3, Hall 1-2 and Plate: FluidSynth's reverb with room size, damping and width "
     "chosen per character, returned 12 dB stronger (a module's level); Delay and Panning "
     "Delay: a delay line of the synthesizer's own on the parts' reverb sends, the Panning "
     "Delay's echoes going left, right, left"},
    {Area::System, 0x0132, 0x0132, H::Mapped,
     "a low-pass of 12 dB an octave on what the reverb returns: none at 0, 8 kHz at 1 down to "
     "790 Hz at 7"},
    {Area::System, 0x0133, 0x0133, H::Mapped, "the reverb's return, 0 to 1"},
    {Area::System, 0x0134, 0x0134, H::Approximated,
     "the rooms' size, scaled per character; the delays' echo time, 20 ms + 3.3 ms a step"},
    {Area::System, 0x0135, 0x0135, H::Mapped,
     "the delays' repeats: each echo 0.9 x value / 127 of the one before"},
    {Area::System, 0x0136, 0x0136, H::Approximated,
     "the reverb's return into Feedback Chorus, Flanger and the Short Delays; FluidSynth's "
     "Chorus 1-4 take no input but the notes'"},
    {Area::System, 0x0137, 0x0137, H::Mapped,
     "the reverb's return comes that many milliseconds later (0-127 ms)"},
    {Area::System, 0x0138, 0x0138, H::Mapped,
     "sets pre-LPF 0, level 64, feedback, delay, rate and depth as a module does"},
    {Area::System, 0x0139, 0x0139, H::Mapped,
     "a low-pass on what the chorus returns, as the reverb's pre-LPF"},
    {Area::System, 0x013A, 0x013A, H::Mapped,
     "the chorus's return (64 is FluidSynth's level 2 for Chorus 1-4, half the part's send "
     "for the others)"},
    {Area::System, 0x013B, 0x013E, H::Approximated,
     "Chorus 1-4: FluidSynth's chorus, voices 3 + feedback / 32, depth from depth and delay, "
     "speed 0.1-5 Hz; Feedback Chorus, Flanger, Short Delay and Short Delay (FB): a delay line "
     "of the synthesizer's own: delay 1-12 ms (Flanger 0.3-3 ms, Short Delays 1-100 ms), "
     "feedback 0.9 x value / 127, rate 0.05 Hz + 0.06 Hz a step, a sweep of up to 8 ms "
     "(Flanger 4 ms, none on the Short Delays)"},
    {Area::System, 0x013F, 0x013F, H::Approximated,
     "the chorus's return into the Delay and Panning Delay; FluidSynth's rooms and halls take "
     "no input but the notes'"},

    {Area::Part, 0x00, 0x01, H::Mapped, "bank select and program change of the part"},
    {Area::Part, 0x02, 0x02, H::Mapped,
     "which channel the part plays; off (16) plays nothing; notes sounding on the part stop"},
    {Area::Part, 0x03, 0x07, H::NotHeard, "the part takes these messages always"},
    {Area::Part, 0x08, 0x08, H::Mapped,
     "off: note-ons are ignored (note-offs still end sounding notes)"},
    {Area::Part, 0x09, 0x14, H::NotHeard,
     "the part takes these messages always, plays poly, and lets FluidSynth assign its voices"},
    {Area::Part, 0x15, 0x15, H::Mapped,
     "the part plays drums (from the drum bank) or tones, and its drum map"},
    {Area::Part, 0x16, 0x17, H::NotHeard, "no counterpart here"},
    {Area::Part, 0x19, 0x19, H::Mapped, "control change 7 of the part"},
    {Area::Part, 0x1A, 0x1B, H::Mapped,
     "each note's velocity: velocity x depth / 64 + (offset - 64)"},
    {Area::Part, 0x1C, 0x1C, H::Mapped,
     "FluidSynth's pan and its balance together, so a tone of a stereo sample pair goes as far "
     "as a mono one; 0 (random) is the middle"},
    {Area::Part, 0x1D, 0x1E, H::NotHeard, "the part plays every key"},
    {Area::Part, 0x1F, 0x20, H::Mapped, "the controllers the assign's CC1 and CC2 follow"},
    {Area::Part, 0x21, 0x22, H::Mapped,
     "control changes 93 and 91 of the part: what it sends to the chorus and the reverb"},
    {Area::Part, 0x30, 0x37, H::Approximated,
     "offsets of the voices' generators: vibrato LFO frequency (24 cents a step), its pitch "
     "depth (2 cents a step above 64; below, the tone keeps its own), filter cutoff (100 cents "
     "a step) and Q (0.4 dB a step), the volume and modulation envelopes' times (100 "
     "timecents a step), the vibrato's delay (24 timecents a step)"},
    {Area::Part, 0x40, 0x40, H::Mapped,
     "a tuning of the part (-64 to +63 cents for each note of the octave)"},

    {Area::Assign, 0x00, 0x00, H::Mapped,
     "bend: the bend range; the other sources: a modulator of each note's pitch"},
    {Area::Assign, 0x01, 0x04, H::Mapped,
     "a modulator of each note's voices: filter cutoff, amplitude, vibrato LFO rate and pitch "
     "depth"},
    {Area::Assign, 0x05, 0x06, H::NotHeard, "FluidSynth's vibrato LFO reaches only the pitch"},
    {Area::Assign, 0x07, 0x0A, H::Mapped,
     "a modulator of each note's voices: the modulation LFO's rate and its pitch, filter and "
     "amplitude depth"},

    {Area::Drum, 0x0000, 0x0000, H::NotHeard, "a name only"},
    {Area::Drum, 0x0100, 0x0200, H::Mapped,
     "for a part playing the map, on each voice of the note as it starts: pitch (semitones "
     "from 64), level (127 is the kit's own)"},
    {Area::Drum, 0x0300, 0x0300, H::NotHeard, "FluidSynth's kits keep their own groups"},
    {Area::Drum, 0x0400, 0x0400, H::Mapped, "the note's place (0: random for each note)"},
    {Area::Drum, 0x0500, 0x0600, H::Approximated,
     "what the note sends to FluidSynth's reverb and chorus (64 is as much as the part, 127 "
     "about twice); the delay lines of the synthesizer's own take the part's send"},
    {Area::Drum, 0x0700, 0x0800, H::NotHeard, "every note plays and ends as sent"},
};

// An area may have several blocks, such as one per part. The first stands for all of them, because
// the printed address puts a letter in place of the digit that tells them apart.
const gs::Block* FirstBlock(Area area) {
  for (const gs::Block& block : gs::Blocks())
    if (block.area == area) return &block;
  return nullptr;
}

// The mask keeps the value within 7 bits, so it prints as exactly two digits and fits the buffer
// with its terminator.
std::string Hex(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0x7F);
  return text;
}

// The address of a field, with the block's digit written as a letter.
std::string AddressText(const gs::Block& block, const gs::Field& field, int value, bool last) {
  // The value counts addresses from the start of the field, so 0 gives its first address and count
  // - 1 its last.
  const auto bytes =
      gs::AddressBytes(block.start + field.Offset() + static_cast<gs::Address>(value));
  // With last set, only the part that follows the dash of a range comes back; otherwise the whole
  // address. For a controller assign the low digit of the third byte is kept behind the s, so a
  // third byte of 01 reads "40 2b s1" in full and "s1" as an end. For a drum map the low digit of
  // the middle byte is kept behind the m, and the third byte, the key, becomes nn; the field at 0
  // shows 00 there instead.
  switch (block.area) {
    case Area::Part:
      return last ? Hex(bytes[2]) : "40 1b " + Hex(bytes[2]);
    case Area::Assign:
      return last ? "s" + Hex(bytes[2]).substr(1) : "40 2b s" + Hex(bytes[2]).substr(1);
    case Area::Drum:
      return last ? "m" + Hex(bytes[1]).substr(1) + " nn"
                  : "41 m" + Hex(bytes[1]).substr(1) + (field.at == 0 ? " 00" : " nn");
    default:
      return last ? Hex(bytes[2]) : Hex(bytes[0]) + " " + Hex(bytes[1]) + " " + Hex(bytes[2]);
  }
}

}  // namespace

std::span<const SynthMappingRow> SynthMappingRows() { return kRows; }

// The pointers lead into the address map's own fields and are valid only as long as those are.
// They come in the block's order, which RowTitle relies on when it takes the front as the start of
// the range and the back as its end. An area without a block gives an empty list.
std::vector<const gs::Field*> FieldsOf(const SynthMappingRow& row) {
  std::vector<const gs::Field*> fields;
  if (const gs::Block* block = FirstBlock(row.area))
    for (const gs::Field& field : block->fields)
      if (field.at >= row.first && field.at <= row.last) fields.push_back(&field);
  return fields;
}

std::string RowTitle(const SynthMappingRow& row) {
  const gs::Block* block = FirstBlock(row.area);
  const auto fields = FieldsOf(row);
  // This also guards front() and back() below, which must not be called on an empty list.
  if (block == nullptr || fields.empty()) return "";
  std::string names;
  for (const gs::Field* field : fields)
    names += (names.empty() ? "" : ", ") + std::string(field->name);
  const gs::Field& first = *fields.front();
  const gs::Field& last = *fields.back();
  std::string address = AddressText(*block, first, 0, false);
  // A field of 12 values that starts at 40 has a last value of 11 and so ends at 4B.
  const int lastValue = last.count - 1;
  // One field with one value needs no range; its start address says everything.
  if (&first != &last || lastValue > 0) {
    const std::string end = AddressText(*block, last, lastValue, true);
    if (row.area == Area::Drum) {
      // A single drum field gets no range, since nn already stands for its keys. For two,
      // character 4 of the start is the digit after the m: "41 m1 nn" and the end "m2 nn" become
      // "41 m1-m2 nn".
      if (first.at != last.at) address = "41 m" + address.substr(4, 1) + "-" + end;
    } else if (end != address.substr(address.size() - end.size())) {
      // A range is written only if its end reads differently from the tail of the start address:
      // "40 01 3B" with the end "3E" becomes "40 01 3B-3E".
      address += "-" + end;
    }
  }
  return names + " (" + address + ")";
}

// Builds Markdown without escaping anything, so an explanation or field name must not contain a
// vertical bar or a line break, which would split the row.
std::string SynthMappingTable() {
  std::string table = "| GS value (address) | on the built-in synthesizer |\n|---|---|\n";
  for (const SynthMappingRow& row : kRows) {
    // Whatever is neither Mapped nor Approximated falls to the last text, so a new Heard value
    // needs a case of its own here.
    const char* heard = row.heard == H::Mapped         ? "mapped"
                        : row.heard == H::Approximated ? "approximated"
                                                       : "taken, not heard";
    table += "| " + RowTitle(row) + " | " + heard + ": " + std::string(row.how) + " |\n";
  }
  return table;
}

}  // namespace tavlo::host::outputs
