#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/Console.h"

namespace tavlo::files {

// The extension argument holds this after the user cancelled.
inline constexpr std::string_view kEscMark = "\x1b";

// The pop-up every file command asks its file name with: the current
// directory, up to 24 of its files with the command's extension (sorted by
// name), a 40-column input field and selection with the cursor keys. A name
// ending in "/" changes the directory ("../" the parent, "~/" the home
// directory). Names are host paths: the dialog shows and edits them as the
// screen's text and hands back the bytes the file system has.
class FileNameDialog {
 public:
  static constexpr int kSlots = 24;
  static constexpr int kFieldWidth = 40;

  explicit FileNameDialog(console::Console& console);

  // name: offered for editing, on return the chosen path (without extension
  // when picked from the list). extension: ".SET" and the like; on return
  // the ESC mark when the user cancelled, name then as last edited.
  void AskFileName(std::string& name, std::string_view prompt, std::string& extension);
  // Files with these extensions are listed too, beside the command's own,
  // and picked with their extension (Load's other kinds of setup).
  void ListAlso(std::span<const std::string_view> extensions) {
    others_.assign(extensions.begin(), extensions.end());
  }

  // How a name from the file system shows on the screen: CP932, a
  // placeholder for what CP932 cannot show.
  static std::string DisplayName(std::string_view hostName);

 private:
  bool List(const std::string& extension);
  void ShowSlots(int selected);
  // The host bytes the field's text stands for.
  std::string HostName(const std::string& text) const;
  void Remember(const std::string& hostName);

  console::Console& console_;
  std::string current_;             // the current directory, ending in "/"
  std::vector<std::string> files_;  // host names of the listed files
  std::vector<std::string_view> others_;
  std::string prompt_;
  // Texts the field showed for host names that do not convert back.
  std::vector<std::pair<std::string, std::string>> shown_;
};

}  // namespace tavlo::files
