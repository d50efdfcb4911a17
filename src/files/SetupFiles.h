#pragma once

#include <string>
#include <string_view>

#include "console/Console.h"
#include "files/SettingsFiles.h"
#include "files/SetupImport.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

// A name Load opens as a setup of another program rather than a ".set":
// one ending in .syx, .ex, .mid or .def, in any case.
bool HasSetupExtension(std::string_view name);
// The extensions a Load lists beside ".SET".
inline constexpr std::string_view kSetupExtensions[] = {".SYX", ".EX", ".MID", ".DEF"};

// The setup exchanged with other programs: Load from a .syx, .ex, .mid or
// .def file, and the setup as a Standard MIDI File, alone or put into a song.
class SetupFiles {
 public:
  SetupFiles(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath,
             SettingsFiles& settings);

  // Reads the file at path and takes its setup, its kind told by its
  // content (a settings file is loaded as Load loads it): what changed is
  // shown and sent, and row 25 says how many values were taken and how
  // many messages were not understood. A file that cannot be read or holds
  // no setup beeps, says why on row 25 and changes nothing.
  void LoadSetup(const std::string& path);
  // The same for the bytes of a file read already.
  void LoadSetupFrom(std::string_view bytes, const std::string& path);

  // Writes base + ".mid": the setup alone, or with songPath (a song file)
  // the song with the setup in place of its own. name becomes the base. A
  // failure beeps and says why on row 25; true when written.
  bool ExportSmf(std::string& name, const std::string& songPath);

 private:
  void SendTaken(const SetupTaken& taken);

  console::Console& console_;
  params::ParameterModel& model_;
  midi::SendPath& sendPath_;
  SettingsFiles& settings_;
};

}  // namespace tavlo::files
