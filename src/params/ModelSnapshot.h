#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "params/ModelAddresses.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The values of a setup that undo and compare keep: every part row (0-20),
// system values 0-14, the controller depths and the scale tuning, the drum
// setup and the display pattern. Left out are the controllers' test levels
// and the sample-tone octaves (what the keys play, not the setup).
std::span<const ModelCell> SetupCells();

// One value of SetupCells() that changed, by its place in that list.
struct CellChange {
  uint16_t cell = 0;
  int16_t before = 0;
  int16_t after = 0;
  bool operator==(const CellChange&) const = default;
};

// The setup's values at one moment, with the drum kit marker (which kit the
// drum setup was last filled from, so that a restored program does not
// refill it).
class ModelSnapshot {
 public:
  void Take(const ParameterModel& model);
  // Every value that differs in the model now, before = this snapshot's.
  std::vector<CellChange> Changes(const ParameterModel& model) const;
  // Changes + Take in one pass.
  std::vector<CellChange> TakeChanges(const ParameterModel& model);
  bool Empty() const { return values_.empty(); }
  int DrumKitMarker() const { return drumKitMarker_; }
  void SetDrumKitMarker(int marker) { drumKitMarker_ = marker; }
  // Writes after (or before) values into the model and into this snapshot.
  void Apply(ParameterModel& model, std::span<const CellChange> changes, bool after);

 private:
  std::vector<int16_t> values_;
  int drumKitMarker_ = -1;
};

int16_t CellValue(const ParameterModel& model, uint16_t cell);

}  // namespace tavlo::params
