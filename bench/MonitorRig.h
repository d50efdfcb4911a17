#pragma once

// The editor's side of the player monitor, as the benchmarks beside a
// running player drive it: a headless console on the virtual clock, the link
// to the player, the send path through it, the model set up, and a screen
// host showing one screen. The caller runs monitor.Pass().
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "kit/FakeScreenHost.h"
#include "midi/OutputPort.h"
#include "midi/PlayerLink.h"
#include "midi/ResidentPlayer.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"
#include "params/PlayerMonitor.h"

namespace tavlo::bench {

struct MonitorRig {
  // segmentName: the player's segment; without one, the player the editor
  // would find (KEBRI_SEGMENT or the user's). row and mode: the cursor's
  // row and the screen shown.
  MonitorRig(const std::optional<std::string>& segmentName, int row, int mode) {
    console.SetUpScreen(false, std::nullopt);
    if (segmentName) {
      link.Detect(*segmentName);
    } else {
      link.Detect();
    }
    player.Start();
    params::InitParameterModel(model, send.Templates());
    model.currentRow = row;
    host.mode = mode;
    monitor.BeginWait();
  }

  host::Machine machine{std::make_unique<host::VirtualClock>(),
                        std::make_unique<host::HeadlessFrontend>()};
  console::Console console{machine};
  midi::PlayerLink link;
  midi::ResidentPlayer player{console, link};
  params::ParameterModel model;
  midi::OutputPort port{machine};
  midi::SendPath send{console, port, player, model, [](std::string_view) { return false; }};
  kit::FakeScreenHost host{console};
  params::PlayerMonitor monitor{console, model, send,
                                player,  host,  [] { return params::MonitorSwitches{}; }};
};

}  // namespace tavlo::bench
