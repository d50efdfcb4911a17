#pragma once

namespace tavlo::midi {

// What the message builders read of the parameter model. The model itself
// lives in the layer above and implements this view.
class ModelView {
 public:
  virtual ~ModelView() = default;
  // PartValueTable[index][part]: parameter index 0-20, part 1-16.
  virtual int PartValue(int index, int part) const = 0;
  // partGroup of a part 1-16: 0, 1 or 2.
  virtual int PartGroup(int part) const = 0;
  // The Part2 screen's player port B is selected.
  virtual bool PortBSelected() const = 0;
  // The first note of the drum window's list while that window is open
  // (22-83), else kNoDrumWindow: the player monitor marks the note it last
  // heard on part 10 among the ten shown.
  static constexpr int kNoDrumWindow = 128;
  virtual int DrumWindowTopNote() const { return kNoDrumWindow; }
};

}  // namespace tavlo::midi
