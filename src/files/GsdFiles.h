#pragma once

#include <string>
#include <string_view>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

// The GSD_S and GSD_L commands and the quiet load at start-up.
class GsdFiles {
 public:
  GsdFiles(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath);

  // Writes the model's fields into name + ".gsd": an existing GSD file is
  // read whole and only those fields change; anything else is replaced by a
  // new file. A failure beeps, shows why and leaves the old file as it was.
  // False when the file could not be written (row 25 says why).
  bool SaveGsd(const std::string& name);

  // Reads name + ".gsd" and stores its values; unless quiet, sends those off
  // their defaults, the receive channels and the drum map. A file that is
  // missing (only when not quiet), unreadable, short or not a GSD file
  // beeps, says so on row 25 and changes nothing.
  void LoadGsd(const std::string& name, bool quiet);
  // The same for the bytes of a file read already.
  void LoadGsdFrom(std::string_view bytes, bool quiet);

 private:
  console::Console& console_;
  params::ParameterModel& model_;
  midi::SendPath& sendPath_;
};

}  // namespace tavlo::files
