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

// The drum kit marker (which kit the drum setup was last filled from) is kept
// with the values at this place after them, so that a program restored with
// its drum setup does not fill it again.
uint16_t DrumKitMarkerPlace();

// One value of SetupCells() that changed, by its place in that list.
struct CellChange {
  uint16_t cell = 0;
  int16_t before = 0;
  int16_t after = 0;
  bool operator==(const CellChange&) const = default;
};

// The setup's values at one moment, with the drum kit marker.
class ModelSnapshot {
 public:
  void Take(const ParameterModel& model);
  // Every value that differs in the model now, before = this snapshot's.
  std::vector<CellChange> Changes(const ParameterModel& model) const;
  // Changes + Take in one pass.
  std::vector<CellChange> TakeChanges(const ParameterModel& model);
  // Writes after (or before) values into the model and into this snapshot.
  void Apply(ParameterModel& model, std::span<const CellChange> changes, bool after);

 private:
  std::vector<int16_t> values_;
};

// The value at a place of SetupCells() (or the kit marker's).
int16_t PlaceValue(const ParameterModel& model, uint16_t place);
void SetPlaceValue(ParameterModel& model, uint16_t place, int value);

}  // namespace tavlo::params
