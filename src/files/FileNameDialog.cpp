/*
 * Asks for a file name in a pop-up and turns what was typed or picked into a host path.
 * AskFileName loops over the field editor: cursor keys move through the slots and fill the field,
 * a name ending in "/" changes the directory and lists again, and RETURN or ESC ends the loop.
 * List has to run before the first edit, as it sets current_ and files_, which the loop reads. The
 * field holds CP932 text but files have host bytes, so shown_ keeps pairs of both where they
 * differ, and HostName looks there before it converts.
 */
#include "files/FileNameDialog.h"

#include <algorithm>

#include "console/FileErrorLine.h"
#include "files/FieldEditor.h"
#include "host/Directory.h"
#include "host/TextEncoding.h"

namespace tavlo::files {

namespace {

constexpr int kFieldRow = 11, kFieldColumn = 11;
constexpr int kSlotWidth = 13;  // a name longer than this is cut on screen only
constexpr size_t kLongestPath = 4095;
// "PATH = " takes columns 13-19, so 38 more end at column 57, just before the ESC label at 58.
constexpr int kPathColumns = 38;  // room for the directory after "PATH = "

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

FileNameDialog::FileNameDialog(console::Console& console) : console_(console) {}

std::string FileNameDialog::DisplayName(std::string_view hostName) {
  return console::ScreenName(hostName);
}

void FileNameDialog::Remember(const std::string& hostName) {
  const std::string shown = DisplayName(hostName);
  if (shown != hostName) shown_.emplace_back(shown, hostName);
}

std::string FileNameDialog::HostName(const std::string& text) const {
  // Newest first: two host names can show as the same text, with "?" in the same place, and the
  // one put into the field last is meant.
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (it->first == text) return it->second;
  return IsAscii(text) ? text : host::Cp932ToUtf8(text);
}

// Blanks the pop-up, writes its title and path lines and lists the files.
// False when the directory cannot be read (the slots then stay empty).
bool FileNameDialog::List(const std::string& extension) {
  current_ = console_.Machine().CurrentDirectory();
  if (!current_.ends_with('/')) current_ += '/';
  console_.SetColour(console::kWhite);
  for (int row = 10; row <= 19; ++row) {
    console_.LocateRowColumn(row, 10);
    console_.Print(std::string(61, ' '));
  }
  console_.SetColourPair(0, console::kYellow);
  console_.LocateRowColumn(10, 11);
  console_.Print(std::string(58, ' '));
  console_.LocateRowColumn(10, 13);
  console_.Print(prompt_ + console::Sjis("ファイル名を、入力してください。"));
  console_.LocateRowColumn(12, 11);
  console_.Print(std::string(58, ' '));
  console_.LocateRowColumn(12, 13);
  std::string path = DisplayName(current_);
  // VisibleTail leaves one column free, so a width of 37 gives at most 36 columns, and ".." brings
  // them to 38.
  if (path.size() > kPathColumns) path = ".." + FieldEditor::VisibleTail(path, kPathColumns - 1);
  console_.Print("PATH = " + path);
  console_.LocateRowColumn(12, 58);
  console_.Print(console::Sjis("中断=[ESC]"));
  const console::ColourRoles& roles = console_.Roles();
  console_.DrawPanel(72, 142, 548, 298, roles.colShadow, 6);
  console_.FilledBox(80, 144, 540, 288, roles.colDeep);

  auto names = host::ListFiles(current_, extension);
  for (const std::string_view other : others_)
    if (const auto more = host::ListFiles(current_, other); names && more)
      names->insert(names->end(), more->begin(), more->end());
  // Lists joined end to end are not in name order and may hold a file twice; unique finds only
  // neighbours, so the sort comes first. Both precede the cut to kSlots, which keeps the first
  // names.
  if (names && !others_.empty()) {
    std::sort(names->begin(), names->end());
    names->erase(std::unique(names->begin(), names->end()), names->end());
  }
  files_.clear();
  if (names)
    files_.assign(names->begin(), names->begin() + std::min<size_t>(names->size(), kSlots));
  ShowSlots(-1);
  return names.has_value();
}

void FileNameDialog::ShowSlots(int selected) {
  for (int i = 0; i < kSlots; ++i) {
    if (i == selected)
      console_.SetColourPair(0, console::kWhite);
    else
      console_.SetColour(console::kWhite);
    // Four slots to a row, 14 columns apart: slot 5 stands at row 14, column 25.
    console_.LocateRowColumn(13 + i / 4, 11 + 14 * (i % 4));
    const std::string shown = static_cast<size_t>(i) < files_.size()
                                  ? FieldEditor::FitColumns(DisplayName(files_[i]), kSlotWidth)
                                  : std::string();
    // The blanks wipe a longer name shown before. FitColumns holds shown to 13 columns, so the
    // subtraction cannot wrap.
    console_.Print(shown + std::string(kSlotWidth - shown.size(), ' '));
  }
}

void FileNameDialog::AskFileName(std::string& name, std::string_view prompt,
                                 std::string& extension) {
  console_.SaveTextPage();
  prompt_ = console::Sjis(prompt);
  shown_.clear();
  // Lets an unedited name come back with its exact bytes, even when its screen text has a "?" in
  // it.
  Remember(name);
  std::string text = DisplayName(name);
  if (!List(extension)) console::ShowFileError(console_, console::kBadFileName);
  FieldEditor field(console_, kFieldRow, kFieldColumn, kFieldWidth, kLongestPath);
  int selection = -1;
  for (;;) {
    // The extension is printed again on each pass because List blanks row 11 too.
    console_.SetColour(console::kWhite);
    console_.LocateRowColumn(kFieldRow, kFieldColumn + kFieldWidth);
    console_.Print(extension);
    std::string endKey;
    field.Edit(text, endKey);
    const int code = console::Console::KeyCode(endKey);
    if (code == console::Key::Esc) {
      name = HostName(text);
      extension = kEscMark;
      break;
    }
    if (code != console::Key::Return) {
      // Down from no selection (-1) goes to slot 0. Up from slot 2 gives -2, held to -1, which
      // selects nothing and leaves the text alone. Down from slot 22 gives 26 and starts again at
      // slot 0.
      selection += code == console::Key::Up      ? -4
                   : code == console::Key::Down  ? (selection < 0 ? 1 : 4)
                   : code == console::Key::Right ? 1
                                                 : -1;
      if (selection < 0) selection = -1;
      if (selection >= kSlots) selection = 0;
      ShowSlots(selection);
      if (selection >= 0) {
        const std::string file =
            static_cast<size_t>(selection) < files_.size() ? files_[selection] : std::string();
        // A file of the command's own kind goes in without its extension.
        const bool own = others_.empty() || host::EndsWithIgnoringCase(file, extension);
        const std::string stem =
            own ? file.substr(0, file.size() - std::min(file.size(), extension.size())) : file;
        // The pair is stored for the stem, not the file, because HostName compares the whole field
        // text.
        Remember(stem);
        text = DisplayName(stem);
      }
      continue;
    }
    std::string chosen = HostName(text);
    if (chosen.find(':') != std::string::npos) {
      console::ShowFileError(console_, console::kBadFileName);  // there are no drives
      continue;
    }
    if (chosen.starts_with("~/")) chosen = host::HomeDirectory() + chosen.substr(1);
    if (chosen.ends_with('/')) {
      // "../" becomes "..", but a lone "/" must stay, or the root would turn into an empty path.
      if (chosen.size() > 1) chosen.pop_back();
      if (!host::ChangeDirectory(chosen)) {
        console::ShowFileError(console_, console::kBadFileName);
        continue;
      }
      text.clear();
      selection = -1;
      if (!List(extension)) console::ShowFileError(console_, console::kBadFileName);
      continue;
    }
    name = chosen.starts_with('/') ? chosen : current_ + chosen;
    break;
  }
  console_.HideCursor();
  // This brings back text only and leaves row 25, so an error shown there stays. The panel's
  // graphics have to be painted over separately.
  console_.RestoreTextPage();
  console_.FilledBox(72, 142, 548, 298, console_.Roles().colPanel);
}

}  // namespace tavlo::files
