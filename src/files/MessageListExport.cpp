/*
 * Turns the setup into two texts held in the object, a readable list of send lines and a stream of
 * raw exclusive bytes, and sends some of the messages to the module on the way. Build empties both
 * texts and runs the sections in a fixed order. The hex text of a message is the common source:
 * the list takes it with a comment or split over lines, the raw stream takes it turned back into
 * bytes. Files only points at these texts, so Build has to run first and the object must outlive
 * their use.
 */
#include "files/MessageListExport.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/Directory.h"
#include "params/DisplayPattern.h"
#include "params/ModelAddresses.h"
#include "params/ModelTables.h"
#include "params/ValueMessages.h"

namespace tavlo::files {

namespace {

using midi::HexPair;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kSend = "@SEND ";

// Indexed by part row minus 1, so the order must follow rows 1 to 10.
constexpr std::array<std::string_view, 10> kExclusiveNames = {
    "Vibrato rate",         "Vibrato depth",        "Vibrato delay",     "TVF cutoff freq.",
    "TVF resonance",        "TVF&TVA Env.attack",   "TVF&TVA Env.decay", "TVF&TVA Env.release",
    "Velocity Sense Depth", "Velocity Sense Offset"};

// By the parameter of DrumValues.
constexpr std::array<std::string_view, 5> kDrumSections = {"Level", "Panpot", "Reverb Depth",
                                                           "Chorus Depth", "Pitch Coarse"};

// A number right-aligned in width columns.
std::string Right(int value, size_t width) {
  // A number wider than the column is kept whole: 7 in three columns gets two spaces before it,
  // 1000 stays 1000.
  std::string digits = std::to_string(value);
  return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}

}  // namespace

MessageListExport::MessageListExport(const params::ParameterModel& model, midi::SendPath& sendPath)
    : model_(model), sendPath_(sendPath) {}

void MessageListExport::Line(const std::string& text) {
  list_ += text;
  list_ += kCrLf;
}

// Takes the same hex text the list gets, so the two outputs agree on the bytes.
void MessageListExport::WriteRaw(const std::string& text) {
  const std::vector<uint8_t> bytes = midi::TextToBytes(text);
  raw_.insert(raw_.end(), bytes.begin(), bytes.end());
}

void MessageListExport::Build(const ExportOptions& options) {
  list_.clear();
  raw_.clear();
  // The reset heads the raw stream because later sections leave out values at their defaults. It
  // is neither listed nor sent.
  WriteRaw(midi::BytesToText(midi::kGsReset));
  // An all-zero pattern counts as no pattern and gets no section.
  if (std::any_of(model_.displayPattern.begin(), model_.displayPattern.end(),
                  [](uint8_t b) { return b != 0; }))
    DisplaySection();
  SystemSection();
  PartExclusiveSection();
  ControlChangeSection(options.selection);
  PartialReserveSection();
  DrumSections();
}

std::vector<host::FileContent> MessageListExport::Files(const std::string& base,
                                                        const ExportOptions& options) const {
  std::vector<host::FileContent> files;
  if (!options.listToNull) files.push_back({host::FileWithExtension(base, ".def"), list_});
  // A view of raw_, good only until the next Build changes it.
  if (!options.rawToNull)
    files.push_back({host::FileWithExtension(base, ".ex"),
                     std::string_view(reinterpret_cast<const char*>(raw_.data()), raw_.size())});
  return files;
}

host::FileResult MessageListExport::Export(const std::string& base, const ExportOptions& options) {
  // Messages go to the module here, before a file is written, so a failed write does not take them
  // back.
  Build(options);
  return host::ReplaceFiles(Files(base, options));
}

// One message on four lines: the header and bytes 1-11, bytes 12-30, 31-49,
// and 50-64 with the checksum.
void MessageListExport::DisplaySection() {
  Line(" ; == display dot data ==");
  const std::vector<uint8_t> message = params::DisplayMessage(model_.displayPattern);
  const std::string text = midi::BytesToText(message);
  // Bytes before the pattern. Each byte takes three characters of the text, so pattern byte 12
  // starts at 3 * (8 + 12 - 1) = 57, and bytes 12 to 30 fill 3 * 19 = 57 characters.
  constexpr size_t kHeader = 8;
  const auto bytesText = [&](size_t first, size_t last) {  // pattern bytes, 1-based
    return text.substr(3 * (kHeader + first - 1), 3 * (last - first + 1));
  };
  Line(std::string(kSend) + text.substr(0, 3 * kHeader) + bytesText(1, 11));
  Line(std::string(kSend) + bytesText(12, 30));
  Line(std::string(kSend) + bytesText(31, 49));
  // The tail from character 3 * 72 = 216 on holds what follows the pattern.
  Line(std::string(kSend) + bytesText(50, 64) + text.substr(3 * (kHeader + 64)));
  WriteRaw(text);
  sendPath_.SendMessageWithId(text);
}

void MessageListExport::SystemSection() {
  Line(" ; == all mode data ==");
  for (int k = 0; k <= params::kMasterVolume; ++k) {
    const int value = model_.SystemValues[static_cast<size_t>(k)];
    const std::string text = sendPath_.SystemParameterText(k, value);
    sendPath_.SendMessageWithId(text);
    std::string comment;
    if (k == params::kReverbMacro || k == params::kChorusMacro) {
      const auto& names = params::MacroNames[k == params::kReverbMacro ? 0 : 1];
      // A macro number outside the name table is written as blanks rather than used as an index.
      comment = std::string(k == params::kReverbMacro ? "   ; Reverb " : "   ; Chorus ") +
                std::string(value >= 0 && value < params::kMacros
                                ? names[static_cast<size_t>(value)]
                                : std::string_view("                  "));
    } else {
      comment = "   ;  " + Right(value, 3);
    }
    Line(std::string(kSend) + text + comment);
    WriteRaw(text);
  }
}

void MessageListExport::PartExclusiveSection() {
  Line(" ; == Part1 mode data (exclusive) ==       (Part,Value)");
  for (int part = 1; part <= params::kParts; ++part)
    for (int row = params::Row::VibratoRate; row <= params::Row::VelocityOffset; ++row) {
      const int value = model_.PartValueTable[row][part];
      if (value == 64) continue;  // the default of all ten rows
      const std::string text = sendPath_.PartParameterText(row, part, value);
      Line(std::string(kSend) + text + "   ; (" + Right(part, 2) + " ," + Right(value, 3) + ") " +
           std::string(kExclusiveNames[static_cast<size_t>(row - 1)]));
      // Neither these messages nor the drum ones are sent; only the texts get them.
      WriteRaw(text);
    }
}

// Channel messages are listed only: the module already has them.
void MessageListExport::ControlChangeSection(const std::string& selection) {
  Line(" ; == Part2 mode data (control change) ==");
  for (const char c : selection) {
    // A character other than 1 to 9 ends the whole selection: "17x3" lists rows 12 and 18 and does
    // not reach the 3.
    const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
    if (digit == 0) break;
    const int row = 11 + digit;
    if (row > params::Row::BendRange) continue;  // 8 and 9 name no channel message
    for (int part = 1; part <= params::kParts; ++part) {
      const int value = model_.PartValueTable[row][part];
      // Each row carries its own default in an extra column of the table.
      if (value == model_.PartValueTable[row][params::kDefaultColumn]) continue;
      // The part's own number as the channel, not its receive channel.
      const std::string text = sendPath_.ChannelParameterText(
          row, part - 1, value, model_.PartValueTable[params::Row::Program][part]);
      Line(std::string(kSend) + text);
    }
  }
}

// One block message for all parts, in block order: part 10, parts 1-9, 11-16.
void MessageListExport::PartialReserveSection() {
  Line(" ; == partial reserve data ==");
  const std::string text = params::PartialReserveMessage(model_);
  // The first line ends after part 9's value: the head, the address and ten values.
  const size_t firstLine = sendPath_.Templates().Head().size() + 3 * (3 + 10);
  // firstLine lies 3 * 13 = 39 characters past the head, so the cut falls between two bytes.
  Line(std::string(kSend) + text.substr(0, firstLine));
  Line(std::string(kSend) + text.substr(firstLine));
  WriteRaw(text);
  sendPath_.SendMessage(text);
}

void MessageListExport::DrumSections() {
  const params::NameTables& names = model_.names;
  // Ordered as kDrumSections and the parameters of DrumValues; reverb and chorus depth share one
  // default string.
  const std::array<const std::string*, 5> defaults = {
      &names.kitLevel, &names.kitPan, &names.kitReverb, &names.kitReverb, &names.kitPitch};
  for (size_t j = 0; j < kDrumSections.size(); ++j) {
    Line(" ; == drum setup data (" + std::string(kDrumSections[j]) + ") ==");
    const std::string& standard = *defaults[j];
    for (int n = 0; n <= 61; ++n) {
      const int value = model_.DrumValues[static_cast<size_t>(n)][j];
      // A note past the end of a short default string defaults to a space.
      const int byDefault =
          static_cast<size_t>(n) < standard.size() ? static_cast<uint8_t>(standard[n]) : 32;
      if (value == byDefault) continue;
      // n counts from kFirstDrumNote, while the note names are indexed by the note number itself.
      const int note = n + params::kFirstDrumNote;
      const auto target =
          params::TargetOf({params::ModelCell::Table::Drum, n, static_cast<int>(j)}, 0);
      const std::array<uint8_t, 1> data = {static_cast<uint8_t>(value)};
      const std::string text = midi::DataSetText(target->model, target->address, data);
      Line(std::string(kSend) + text + "   ;    " + names.drumNoteNames[static_cast<size_t>(note)]);
      WriteRaw(text);
    }
  }
}

}  // namespace tavlo::files
