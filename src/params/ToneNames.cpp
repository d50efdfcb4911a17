/*
 * Finds the name shown for a part's tone and prints it in its column. ShowToneName sends part 10
 * through the kit list and other parts through MelodicToneName, which picks a table, a mark and a
 * colour from the bank. The model's lastKitName remembers the kit for which the drum note names
 * were last built.
 */
#include "params/ToneNames.h"

#include "midi/MessageText.h"
#include "params/EditingRules.h"

namespace tavlo::params {

namespace {

constexpr int kRhythmPart = 10;
constexpr int kFirstCompatiblePart = 2;
constexpr int kLastCompatiblePart = 9;

// A value a file loaded may lie outside 0-127; it names nothing.
std::string NameOf(const std::array<std::string, 129>& table, int program) {
  if (program < 0 || program > 127) return {};
  // Names start at entry 1: program 0 reads entry 1, program 127 entry 128.
  return table[static_cast<size_t>(program + 1)];
}

// Built by appending: GCC 12 warns falsely about `"+" + std::string` at -O3.
std::string Prefixed(char mark, const std::string& name) {
  std::string text(1, mark);
  text += name;
  return text;
}

}  // namespace

std::string DrumKitName(const std::vector<std::string>& kitList, int program) {
  if (kitList.empty()) return {};
  const std::string key = midi::HexPair(program);
  // Stays in force when no entry sorts above the key.
  const std::string* found = &kitList.back();
  // The comparison goes by text, so an entry that starts with the key sorts above it by being
  // longer. With kits 00, 08 and 10, program 1 stops at 08.
  for (const auto& entry : kitList) {
    // std::string's ordering is the byte-wise one, a prefix sorting first.
    if (entry > key) {
      found = &entry;
      break;
    }
  }
  return found->size() > 3 ? found->substr(3) : std::string();
}

ToneName MelodicToneName(const ParameterModel& model, int part) {
  const int bank = model.Value(Row::Bank, part);
  const int program = model.Value(Row::Program, part);
  const auto& names = model.names;
  if (bank == 0) return {NameOf(names.toneNames000, program)};
  if (bank >= 1 && bank <= 7)
    return {program < 121 ? NameOf(names.toneNames000, program) : "+SFX Variat."};
  if (bank >= 8 && bank <= 63) return {Prefixed('+', NameOf(names.toneNames000, program))};
  if (bank == 125) {
    if (part >= kFirstCompatiblePart && part <= kLastCompatiblePart)
      return {NameOf(names.toneNames127, program), console::kYellow};
    return {" ???"};
  }
  if (bank == 126) return {"CM-32P mode"};
  if (bank == 127) return {Prefixed('#', NameOf(names.toneNames127, program))};
  // Banks 64-124 and values outside 0-127 end up here.
  return {" ???"};
}

void ShowToneName(console::Console& console, ParameterModel& model, int part) {
  ToneName name;
  if (part == kRhythmPart) {
    KitCheck(model);
    name.text = DrumKitName(model.names.drumKitList, model.Value(Row::Program, part));
    // Rebuilds the note names just when the kit name changes; programs that resolve to the same
    // name share them.
    if (name.text != model.lastKitName) {
      BuildDrumNoteNames(model);
      model.lastKitName = name.text;
    }
  } else {
    name = MelodicToneName(model, part);
  }
  console.SetColour(name.colour);
  console.LocateRowColumn(8 + part, kToneNameColumn);
  console.PrintUsing("&            &", name.text);
  static_assert(std::string_view("&            &").size() == kToneNameWidth);
  console.SetColour(console::kWhite);
}

}  // namespace tavlo::params
