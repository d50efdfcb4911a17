/*
 * Saves the model as a GSD file and loads one back into the model, sending the loaded values on. A
 * save starts from the bytes already on disk, so that whatever the model does not cover survives.
 * A load stores values before it sends them, since the senders work from the model; with quiet
 * set, the sends made here are skipped and a missing or foreign file passes without a message.
 */
#include "files/GsdFiles.h"

#include <sstream>

#include "console/FileErrorLine.h"
#include "files/GsdFile.h"
#include "files/LoadedValues.h"
#include "host/AtomicFile.h"
#include "host/Directory.h"
#include "host/HostAccess.h"
#include "params/ModelSetUp.h"

namespace tavlo::files {

namespace {
constexpr size_t kLargestGsdFile = 16 << 20;
}  // namespace

GsdFiles::GsdFiles(console::Console& console, params::ParameterModel& model,
                   midi::SendPath& sendPath)
    : console_(console), model_(model), sendPath_(sendPath) {}

bool GsdFiles::SaveGsd(const std::string& name) {
  // Has to precede WriteGsdFields, which writes system value 11 from the model. Both copies stay
  // in the model even if the save fails.
  model_.SystemValues[11] = model_.SystemValues[0];
  model_.SystemValues[12] = model_.SystemValues[5];
  const std::string path = host::FileWithExtension(name, ".gsd");
  std::string bytes;
  const host::FileResult read = console_.Machine().Host().ReadFile(path, bytes, kLargestGsdFile);
  // Only a missing file may lead to a new one. After another read error the file is left alone, as
  // replacing it would lose bytes that could not be read.
  if (!read && read.error != host::FileError::NotFound) {
    console::ShowFileError(console_, read);
    return false;
  }
  if (!read || !IsGsdFile(bytes)) bytes = NewGsdFile(model_);
  WriteGsdFields(model_, bytes);
  if (const host::FileResult result = host::ReplaceFile(path, bytes); !result) {
    console::ShowFileError(console_, result);
    return false;
  }
  return true;
}

void GsdFiles::LoadGsd(const std::string& name, bool quiet) {
  const std::string path = host::FileWithExtension(name, ".gsd");
  std::string bytes;
  if (const host::FileResult read =
          console_.Machine().Host().ReadFile(path, bytes, kLargestGsdFile);
      !read) {
    // The start-up looks for the song's GSD file, which most songs lack.
    if (!quiet || read.error != host::FileError::NotFound)
      console::ShowFileError(console_, read.error);
    return;
  }
  LoadGsdFrom(bytes, quiet);
}

void GsdFiles::LoadGsdFrom(std::string_view bytes, bool quiet) {
  if (!quiet && !IsGsdFile(bytes)) console::ShowFileError(console_, console::kNotGsdFile);
  if (IsGsdFile(bytes)) {
    // Tested before the model is touched, so a short file changes nothing; it is reported even
    // when quiet.
    if (bytes.size() < kGsdLoadableSize) {
      console::ShowFileError(console_, console::kFileTooShort);
      return;
    }
    const GsdImage image = ReadGsdFields(bytes, model_);
    std::copy(image.systemValues.begin(), image.systemValues.end(), model_.SystemValues.begin());
    ShowLoadedSystemValues(console_, model_, sendPath_, !quiet);
    for (int part = 1; part <= params::kParts; ++part)
      for (int row = 1; row <= params::Row::Channel; ++row) {
        const int16_t value = image.partValues[static_cast<size_t>(row)][static_cast<size_t>(part)];
        model_.PartValueTable[row][part] = value;
        // A value equal to the default column is stored but not sent.
        if (!quiet && value != model_.PartValueTable[row][params::kDefaultColumn])
          SendLoadedPartValue(model_, sendPath_, part, row);
      }
    for (int part = 1; part <= params::kParts; ++part) {
      ShowLoadedChannel(console_, model_, part);
      if (!quiet) sendPath_.SendParameter(params::Row::Channel, part, model_.Channel(part));
    }
    if (!quiet) {
      params::KitCheck(model_);
      std::istringstream file(GsdWithDrumValuesHeld(bytes));
      sendPath_.SendDrumBulk(file, model_.DrumValues);
    }
  }
  // Also reached when the bytes are no GSD file; the marker then follows the program the model
  // already had.
  model_.drumKitMarker = model_.PartValueTable[params::Row::Program][10];
}

}  // namespace tavlo::files
