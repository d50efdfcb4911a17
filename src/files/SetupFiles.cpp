/*
 * Loads a setup from several file formats and writes one as a MIDI file. On a load the bytes are
 * read and classified first; a settings file goes to SettingsFiles, other setups are applied to
 * the model by TakeSetup, and SendTaken then shows and sends from the cells it reports. An export
 * picks its bytes, the setup alone or a song with the setup in it, before it writes. Errors are
 * shown where they occur and end the operation.
 */
#include "files/SetupFiles.h"

#include <algorithm>

#include "console/FileErrorLine.h"
#include "files/LoadedValues.h"
#include "files/SetupRead.h"
#include "files/SetupSmf.h"
#include "host/AtomicFile.h"
#include "host/Directory.h"
#include "host/HostAccess.h"
#include "params/ModelAddresses.h"
#include "params/ValueMessages.h"
#include "player/SongReader.h"

namespace tavlo::files {

namespace {

using params::ModelCell;
namespace Row = params::Row;

// The span refers to the text's own storage, which must outlive it.
std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool HasSetupExtension(std::string_view name) {
  const size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return std::any_of(
      std::begin(kSetupExtensions), std::end(kSetupExtensions), [&](std::string_view extension) {
        // A name needs at least one character before its extension: ".mid" alone is refused,
        // "a.MID" is accepted.
        return last.size() > extension.size() && host::EndsWithIgnoringCase(last, extension);
      });
}

SetupFiles::SetupFiles(console::Console& console, params::ParameterModel& model,
                       midi::SendPath& sendPath, SettingsFiles& settings)
    : console_(console), model_(model), sendPath_(sendPath), settings_(settings) {}

void SetupFiles::LoadSetup(const std::string& path) {
  std::string bytes;
  if (const host::FileResult result =
          console_.Machine().Host().ReadFile(path, bytes, player::kMaximumSongFileSize);
      !result) {
    console::ShowFileError(console_, result.error);
    return;
  }
  LoadSetupFrom(bytes, path);
}

void SetupFiles::LoadSetupFrom(std::string_view bytes, const std::string& path) {
  const SetupRead read = ReadSetup(AsBytes(bytes));
  // Tested before the error, as the settings loader decodes the bytes itself and shows its own
  // errors.
  if (read.kind == SetupKind::Settings) {
    settings_.LoadSettingsFrom(bytes, path);
    return;
  }
  if (!read.error.empty()) {
    console::ShowFileError(console_, read.error);
    return;
  }
  // This call changes the model, so the error tests have to come before it.
  const SetupTaken taken = TakeSetup(read.messages, read.broken, model_);
  SendTaken(taken);
  console::ShowFileNote(console_, "Load",
                        std::to_string(taken.values) + " values taken, " +
                            std::to_string(taken.notUnderstood) + " unknown.");
}

// What changed goes to the module as a Load sends it, and shows where Load
// shows it.
void SetupFiles::SendTaken(const SetupTaken& taken) {
  // Noted in the loop and acted on once after it: the system fields are redrawn together, and the
  // partial reserve is one message for all parts.
  bool system = false, reserve = false;
  // The cells name places, not values: what goes out is the model's final value, even if the file
  // set it several times.
  for (const ModelCell& cell : taken.cells) {
    switch (cell.table) {
      case ModelCell::Table::SystemValue:
        system = true;
        break;
      case ModelCell::Table::PartValue:
        if (cell.row == Row::PartialReserve) {
          reserve = true;
        } else if (cell.row == Row::Channel) {
          ShowLoadedChannel(console_, model_, cell.column);
          sendPath_.SendParameter(Row::Channel, cell.column, model_.Channel(cell.column));
        } else {
          SendLoadedPartValue(model_, sendPath_, cell.column, cell.row);
        }
        break;
      default:
        // A cell without a data-set address is stored but not sent.
        if (const auto target = params::TargetOf(cell, model_.currentPart);
            target && target->kind == params::CellTarget::Kind::DataSet) {
          const std::array<uint8_t, 1> data = {static_cast<uint8_t>(params::ValueOf(model_, cell))};
          sendPath_.SendMessageWithId(midi::DataSetText(target->model, target->address, data));
        }
        break;
    }
  }
  // One changed system value is enough to show and send all eleven.
  if (system) ShowLoadedSystemValues(console_, model_, sendPath_, true);
  if (reserve) sendPath_.SendMessage(params::PartialReserveMessage(model_));
  model_.drumKitMarker = model_.Value(Row::Program, 10);
}

bool SetupFiles::ExportSmf(std::string& name, const std::string& songPath) {
  const std::string base = BaseName(name);
  if (base.empty() || base.ends_with('/')) {
    console::ShowFileError(console_, console::kBadFileName);
    return false;
  }
  // Set before the song is read, so name changes even when the export then fails.
  name = base;
  std::string bytes;
  if (songPath.empty()) {
    bytes = SetupSmfFile(model_);
  } else {
    std::string error;
    const std::optional<player::Song> song = player::LoadSongFile(songPath, error);
    if (!song) {
      console::ShowFileError(console_, "Song not readable.");
      return false;
    }
    std::optional<std::string> file = SongWithSetup(*song, model_, error);
    if (!file) {
      console::ShowFileError(console_, error);
      return false;
    }
    bytes = std::move(*file);
  }
  const std::string path = host::FileWithExtension(base, ".mid");
  if (const host::FileResult result = host::ReplaceFile(path, bytes); !result) {
    console::ShowFileError(console_, result);
    return false;
  }
  // The note shows the file's own name without its directories.
  const size_t slash = path.rfind('/');
  console::ShowFileNote(
      console_, "SMF",
      console::ScreenName(slash == std::string::npos ? path : path.substr(slash + 1)) +
          " written.");
  return true;
}

}  // namespace tavlo::files
