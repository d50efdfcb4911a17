#pragma once

#include <string>
#include <string_view>

#include "console/Console.h"
#include "files/MessageListExport.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

// The Save and Load commands of the settings file.
class SettingsFiles {
 public:
  SettingsFiles(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath);

  // Writes base + ".def" and ".ex" (the message list), base + ".set" and
  // base + ".syx" (the whole setup as data sets), base being name cut to its
  // base name; name becomes that base. The four are written together or not at all: a failure
  // beeps, names the file and the reason on row 25 and changes nothing on disk, and a name without
  // a base name (a directory) is a bad file name. True when all were written.
  bool SaveSettings(std::string& name, const ExportOptions& options);

  // Reads name + ".set", stores it and sends what changed. A file that is
  // missing, unreadable, short or not a settings file beeps, says so on row
  // 25 and changes and sends nothing.
  void LoadSettings(const std::string& name);
  // The same for the bytes of a file read already (name as the user gave it).
  void LoadSettingsFrom(std::string_view bytes, const std::string& name);

 private:
  void RefreshChannels(bool resetChannels);

  console::Console& console_;
  params::ParameterModel& model_;
  midi::SendPath& sendPath_;
};

}  // namespace tavlo::files
