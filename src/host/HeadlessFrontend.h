#pragma once

#include "host/Frontend.h"

namespace tavlo::host {

// No window: the screen lives only in the planes (and in the dumps).
class HeadlessFrontend final : public Frontend {
 public:
  void Pump(Machine&, int) override {}
  void Bell() override {}
  bool Headless() const override { return true; }
};

}  // namespace tavlo::host
