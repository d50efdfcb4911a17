#pragma once

#include "console/Console.h"
#include "params/Screen.h"

namespace tavlo::app {

class App;

// f.1: the credits over the main screen, until a key or six seconds.
class CreditsPopup final : public params::Screen {
 public:
  explicit CreditsPopup(App& app);
  params::ScreenEnd Run() override;

 private:
  console::Console& console_;
};

// f.9: the GS reset and everything drawn afresh from the defaults.
class ResetCommand final : public params::Screen {
 public:
  explicit ResetCommand(App& app) : app_(app) {}
  params::ScreenEnd Run() override;

 private:
  App& app_;
};

// vf.1 (Ctrl+Z in the window): the last change undone.
class UndoCommand final : public params::Screen {
 public:
  explicit UndoCommand(App& app) : app_(app) {}
  params::ScreenEnd Run() override;

 private:
  App& app_;
};

// vf.2 (Ctrl+Shift+Z): the last undone change made again.
class RedoCommand final : public params::Screen {
 public:
  explicit RedoCommand(App& app) : app_(app) {}
  params::ScreenEnd Run() override;

 private:
  App& app_;
};

// SHIFT+f.9 "A/B": the setup as edited or as last loaded or saved.
class CompareCommand final : public params::Screen {
 public:
  explicit CompareCommand(App& app) : app_(app) {}
  params::ScreenEnd Run() override;

 private:
  App& app_;
};

// f.10: End, the confirmation and the offer to save.
class EndCommand final : public params::Screen {
 public:
  explicit EndCommand(App& app) : app_(app) {}
  params::ScreenEnd Run() override;

 private:
  App& app_;
};

}  // namespace tavlo::app
