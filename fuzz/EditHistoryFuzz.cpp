// Edits, runs of value keys, commands, undos, redos and compares in any
// order: the model is always the start with the history's steps replayed,
// or the loaded setup while B is shown; undoing every step gives the start
// and redoing them all the edited setup again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/Console.h"
#include "params/EditHistory.h"
#include "params/ModelSnapshot.h"

namespace {

using namespace tavlo;
namespace Key = console::Key;

std::vector<int> Values(const params::ParameterModel& model) {
  std::vector<int> values;
  for (uint16_t i = 0; i <= params::DrumKitMarkerPlace(); ++i)
    values.push_back(params::PlaceValue(model, i));
  return values;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  params::ParameterModel model;
  // More steps than an input can make: every step stays to be replayed.
  params::EditHistory history(model, size + 1);
  history.Start();
  const std::vector<int> start = Values(model);
  std::vector<int> reference = start;
  const auto places = static_cast<size_t>(params::DrumKitMarkerPlace()) + 1;
  size_t at = 0;
  const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
  while (at < size) {
    const unsigned op = next();
    const auto place = static_cast<uint16_t>((next() << 8 | next()) % places);
    const int value = static_cast<int>(next() % 128);
    switch (op % 7) {
      case 0:
      case 1:
        params::SetPlaceValue(model, place, value);
        history.KeyHandled(op & 8 ? Key::RollUp : Key::HomeClr);
        break;
      case 2:
        history.KeyHandled(Key::Down);
        break;
      case 3: {
        params::EditStepScope step(history, "Load");
        params::SetPlaceValue(model, place, value);
        history.KeyHandled(Key::Return);
        params::SetPlaceValue(model, static_cast<uint16_t>((place + value) % places), value);
        if (op & 8) {
          history.SetReference();
          reference = Values(model);
        }
        break;
      }
      case 4:
        history.Undo();
        break;
      case 5:
        history.Redo();
        break;
      default:
        history.Compare();
        break;
    }
    if (history.ShowingLoadedSetup()) {
      Check(Values(model) == reference);
      continue;
    }
    params::ParameterModel replayed;
    for (const params::EditStep& step : history.Steps())
      for (const params::CellChange& change : step.changes)
        params::SetPlaceValue(replayed, change.cell, change.after);
    Check(Values(replayed) == Values(model));
  }
  history.Commit({});
  if (history.ShowingLoadedSetup()) history.Compare();
  while (history.Redo().step != nullptr) {
  }
  const std::vector<int> edited = Values(model);
  while (history.Undo().step != nullptr) {
  }
  Check(Values(model) == start);
  while (history.Redo().step != nullptr) {
  }
  Check(Values(model) == edited);
  return 0;
}
