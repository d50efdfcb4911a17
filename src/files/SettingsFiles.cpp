/*
 * Saves the setup as a group of files under one base name and loads it back from the .set file.
 * Saving builds all contents first and hands them to a single replace call; loading decodes into a
 * separate image and touches the model only once that has succeeded. From there values are stored
 * before they are shown or sent, because the helpers read them from the model.
 */
#include "files/SettingsFiles.h"

#include <algorithm>
#include <vector>

#include "console/FileErrorLine.h"
#include "files/LoadedValues.h"
#include "files/SettingsFile.h"
#include "files/SetupMessages.h"
#include "host/AtomicFile.h"
#include "host/Directory.h"
#include "host/HostAccess.h"

namespace tavlo::files {

namespace {

// Caps what is read into memory at 1 MiB, far above the 769 bytes of a settings file.
constexpr size_t kLargestSettingsFile = 1 << 20;

// Rows a file sets without a message: the two kept rows, the partial
// reserve (sent as one block elsewhere) and the receive channel (sent
// below). They have no default to skip on.
bool StoredAlways(int row) {
  return row == 0 || row == params::Row::PartialReserve || row == params::Row::Channel || row == 20;
}

}  // namespace

SettingsFiles::SettingsFiles(console::Console& console, params::ParameterModel& model,
                             midi::SendPath& sendPath)
    : console_(console), model_(model), sendPath_(sendPath) {}

bool SettingsFiles::SaveSettings(std::string& name, const ExportOptions& options) {
  bool written = false;
  const std::string base = BaseName(name);
  // BaseName turns ".set" into "" and "dir/.set" into "dir/".
  if (base.empty() || base.ends_with('/')) {
    // Only a directory, or only an extension: no name to write under.
    console::ShowFileError(console_, console::kBadFileName);
  } else {
    // The caller gets the cut name even if the write then fails.
    name = base;
    // The entries in files refer to the texts of list, so it must stay alive until ReplaceFiles
    // returns. Build also sends its messages whether or not the files get written.
    MessageListExport list(model_, sendPath_);
    list.Build(options);
    const std::string settings = EncodeSettings(model_);
    const std::string exclusives = JoinMessages(SetupExclusives(model_));
    std::vector<host::FileContent> files = list.Files(base, options);
    files.push_back({host::FileWithExtension(base, ".set"), settings});
    files.push_back({host::FileWithExtension(base, ".syx"), exclusives});
    // The files belong together: all of them are written or none.
    if (const host::FileResult result = host::ReplaceFiles(files); !result)
      console::ShowFileError(console_, result);
    else
      written = true;
  }
  console_.LocateRowColumn(12, 13, false);
  console_.FilledBox(100, 183, 492, 231, console_.Roles().colPanel);
  return written;
}

void SettingsFiles::LoadSettings(const std::string& name) {
  const std::string path = host::FileWithExtension(name, ".set");
  std::string bytes;
  if (const host::FileResult result =
          console_.Machine().Host().ReadFile(path, bytes, kLargestSettingsFile);
      !result) {
    console::ShowFileError(console_, result.error);
    return;
  }
  LoadSettingsFrom(bytes, name);
}

void SettingsFiles::LoadSettingsFrom(std::string_view bytes, const std::string& name) {
  SettingsImage image;
  const SettingsRead read = DecodeSettings(bytes, model_, image);
  if (read != SettingsRead::Loaded) {
    console::ShowFileError(
        console_, read == SettingsRead::Short ? console::kFileTooShort : console::kNotSettingsFile);
    return;
  }
  model_.displayPattern = image.displayPattern;
  std::copy(image.systemValues.begin(), image.systemValues.end(), model_.SystemValues.begin());
  ShowLoadedSystemValues(console_, model_, sendPath_, true);
  for (int row = 0; row <= 20; ++row)
    for (int part = 1; part <= params::kParts; ++part) {
      const int16_t value = image.partValues[static_cast<size_t>(row)][static_cast<size_t>(part)];
      if (StoredAlways(row)) {
        model_.PartValueTable[row][part] = value;
        continue;
      }
      if (value == model_.PartValueTable[row][params::kDefaultColumn]) continue;
      model_.PartValueTable[row][part] = value;
      SendLoadedPartValue(model_, sendPath_, part, row);
    }
  console_.Sleep(1);
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(13, 20);
  // The blanks cover the name plus 16 characters, at most 61, which from column 20 end at column
  // 80: a name of 10 characters clears 26.
  console_.Print(std::string(std::min<size_t>(name.size() + 16, 61), ' '));
  // The file holds four parameters a note, so the fifth, pitch coarse, keeps the model's value.
  for (int n = 0; n < params::kDrumNotes; ++n)
    std::copy_n(image.drumValues[static_cast<size_t>(n)].begin(), 4,
                model_.DrumValues[static_cast<size_t>(n)].begin());
  // Must follow the loop over the rows, which stores the channels that this call shows and sends,
  // or replaces for an old file.
  RefreshChannels(image.oldVersion);
  model_.drumKitMarker = model_.PartValueTable[params::Row::Program][10];
}

// Every part's receive channel shown and sent, and its sample-tone octave.
void SettingsFiles::RefreshChannels(bool resetChannels) {
  for (int part = 1; part <= params::kParts; ++part) {
    // Part 1 gets channel 0 and part 16 channel 15.
    if (resetChannels)
      model_.PartValueTable[params::Row::Channel][part] = static_cast<int16_t>(part - 1);
    ShowLoadedChannel(console_, model_, part);
    sendPath_.SendParameter(params::Row::Channel, part, model_.Channel(part));
    console_.SetColour(console::kBlue);
    // Part 1 is on row 9 and part 16 on row 24.
    console_.LocateRowColumn(part + 8, 78);
    // Integer division drops the note within the octave: a base of 60 prints 5, and so does 71.
    console_.PrintUsing("#", model_.SampleBase(part) / 12);
  }
}

}  // namespace tavlo::files
