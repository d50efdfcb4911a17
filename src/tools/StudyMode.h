#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"
#include "tools/StudyText.h"

namespace tavlo::tools {

// The Study window: messages typed in hex, sent one line at a time, with a
// history of nine lines, the GS header as a template, the checksum of a
// marked range filled in and a marked byte stepped with the cursor keys.
// The history lives as long as this object (the whole run).
class StudyMode final : public params::EditingScreen {
 public:
  // The window reads its keys as a typed line: the common keys do not apply.
  StudyMode(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath,
            params::ScreenHost& host);

  // Returns when the user quits with "Q" or ESC.
  params::ScreenEnd Run() override;

  const StudyHistory& History() const { return history_; }

 private:
  void DrawWindow();
  void ShowHistory();
  // The line after the cursor keys of a marked line; false on RETURN.
  bool StepMarkedByte(std::string& line, int rp, int lp, int code);
  // Repeat, check, checksum and send; false when the line was "Q".
  bool HandleLine(int rp, int lp);
  void Close();

  StudyHistory history_;
};

}  // namespace tavlo::tools
