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

// A key that runs inside the screen it is pressed on, which goes on: vf.1
// (undo), vf.2 (redo), SHIFT+f.9 (A/B).
template <void (App::*Action)()>
class InScreenAction final : public params::Screen {
 public:
  explicit InScreenAction(App& app) : app_(app) {}
  params::ScreenEnd Run() override {
    (app_.*Action)();
    return params::ScreenEnd::Done;
  }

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
