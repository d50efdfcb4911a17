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

  // Writes base + ".def" and ".ex" (the message list) and base + ".set",
  // base being name cut to its base name; name becomes that base. A list
  // that cannot be written is reported and the settings file goes to
  // "TAVLO" in the current directory instead. No file is ever left half
  // written.
  void SaveSettings(std::string& name, const ExportOptions& options);

  // Reads name + ".set", stores it and sends what changed. A missing file
  // beeps; a short or unreadable one beeps and shows why; both change
  // nothing. A file that is not a settings file only refreshes the receive
  // channels.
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
