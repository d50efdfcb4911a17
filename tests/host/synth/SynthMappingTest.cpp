#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gs/Exclusive.h"
#include "gs/GsMessages.h"
#include "host/synth/RenderRig.h"
#include "host/synth/SynthMapping.h"

namespace tavlo::host::outputs {
namespace {

using gs::Area;
using gs::GsDataSet;
using measure::Bytes;
using measure::Event;
using measure::Render;
using measure::Sound;

TEST(SynthMappingTest, EveryFieldOfTheMapIsInExactlyOneRow) {
  for (const Area area : {Area::System, Area::Part, Area::Assign, Area::Drum}) {
    std::map<const gs::Field*, int> rows;
    for (const gs::Block& block : gs::Blocks()) {
      if (block.area != area) continue;
      for (const gs::Field& field : block.fields) rows[&field] = 0;
      break;
    }
    for (const SynthMappingRow& row : SynthMappingRows()) {
      if (row.area != area) continue;
      const auto fields = FieldsOf(row);
      EXPECT_FALSE(fields.empty()) << RowTitle(row);
      for (const gs::Field* field : fields) ++rows[field];
    }
    for (const auto& [field, count] : rows) EXPECT_EQ(count, 1) << field->name;
  }
}

TEST(SynthMappingTest, TheReadmeHoldsTheTable) {
  std::ifstream in(std::string(TAVLO_SOURCE_DIR) + "/README.md");
  const std::string readme{std::istreambuf_iterator<char>(in), {}};
  const std::string table = SynthMappingTable();
  EXPECT_NE(readme.find(table), std::string::npos)
      << "README.md's table of the built-in synthesizer should read:\n"
      << table;
  EXPECT_NE(table.find("| Reverb Pre-LPF (40 01 32) | mapped: "), std::string::npos);
  EXPECT_NE(table.find("| Part Level (40 1b 19) | mapped: "), std::string::npos);
  EXPECT_NE(table.find("| LFO1 TVF Depth, LFO1 TVA Depth (40 2b s5-s6) | taken, not heard: "),
            std::string::npos);
  EXPECT_NE(table.find("| Pitch, Level (41 m1-m2 nn) | mapped: "), std::string::npos);
}

// Part 1 plays middle C and part 10 the snare, and each source of the
// controller assign moves: both parts send to the chorus, CC1 closes the
// filter, CC2 raises the pitch a semitone and the modulation wheel moves
// LFO2's pitch, so that each value has something to act on.
const std::vector<Bytes> kSetup = {
    GsDataSet(0x40, 0x11, 0x21, {64}), GsDataSet(0x40, 0x10, 0x21, {64}),
    GsDataSet(0x40, 0x21, 0x41, {0x20}), GsDataSet(0x40, 0x21, 0x50, {0x41}),
    GsDataSet(0x40, 0x21, 0x08, {0x40})};
const std::vector<Event> kEvents = {{0.05, {0x90, 60, 100}}, {0.05, {0x99, 38, 100}},
                                    {0.15, {0xB0, 1, 127}},  {0.15, {0xE0, 0x7F, 0x7F}},
                                    {0.15, {0xD0, 127}},     {0.15, {0xA0, 60, 127}},
                                    {0.15, {0xB0, 16, 127}}, {0.15, {0xB0, 17, 127}},
                                    {0.45, {0x80, 60, 0}},   {0.45, {0x89, 38, 0}}};
// Values heard only with something more: the Delay reverb or the Feedback
// Chorus, a tone that decays to its sustain, a bank the SoundFonts have.
struct Needs {
  const char* name;
  std::vector<Bytes> setup;
  int value = -1;  // instead of the highest
};
const Needs kNeeds[] = {
    {"Reverb Delay Feedback", {GsDataSet(0x40, 0x01, 0x30, {6})}},
    {"Chorus Send To Reverb", {GsDataSet(0x40, 0x01, 0x30, {6})}},
    {"Reverb Send To Chorus", {GsDataSet(0x40, 0x01, 0x38, {4})}},
    {"TVF&TVA Envelope Decay", {{0xC0, 11}}},
    {"Tone Bank", {{0xC0, 122}}, 1},
};

// A data set of the highest value (the lowest where that is the default), for the first value
// of the field in the block: part 1, its modulation wheel or bend, drum
// map 1 at the snare.
Bytes Edit(const gs::Block& block, const gs::Field& field, int value) {
  if (value < 0) value = field.maximum != field.defaultValue ? field.maximum : field.minimum;
  std::vector<uint8_t> data;
  for (int i = field.size - 1; i >= 0; --i)
    data.push_back(static_cast<uint8_t>(field.size == 1 ? value : value >> (4 * i) & 0x0F));
  gs::Address address = block.start + field.Offset();
  if (block.area == Area::Drum && field.at != 0) address += 38;
  return gs::DataSet(gs::Model::Gs, address, data);
}

class SynthMappingRender : public testing::Test {
 protected:
  void SetUp() override {
    if (!measure::SoundFontsInstalled()) GTEST_SKIP() << "no SoundFont installed";
  }
};

TEST_F(SynthMappingRender, EveryRowIsHeardOrNotAsItSays) {
  const auto blockOf = [](Area area, int source) -> const gs::Block* {
    for (const gs::Block& block : gs::Blocks())
      if (block.area == area &&
          (area == Area::System || block.index == (area == Area::Drum ? 0 : 0)) &&
          block.source == source)
        return &block;
    return nullptr;
  };
  const Sound plain = Render(kSetup, kEvents, 1.0);
  for (const SynthMappingRow& row : SynthMappingRows())
    for (const int source : row.area == Area::Assign ? std::vector<int>{0, 1} : std::vector<int>{0})
      for (const gs::Field* field : FieldsOf(row)) {
        if (field->minimum == field->maximum) continue;  // the mode set: a reset
        const gs::Block* block = blockOf(row.area, source);
        ASSERT_NE(block, nullptr);
        const Needs* needs = nullptr;
        for (const Needs& each : kNeeds)
          if (field->name == each.name) needs = &each;
        std::vector<Bytes> setup = kSetup;
        if (needs != nullptr) setup.insert(setup.end(), needs->setup.begin(), needs->setup.end());
        const Sound against = needs == nullptr ? plain : Render(setup, kEvents, 1.0);
        setup.push_back(Edit(*block, *field, needs == nullptr ? -1 : needs->value));
        const Sound edited = Render(setup, kEvents, 1.0);
        const double change = edited.Minus(against).Energy(0, 1.0);
        const std::string what =
            RowTitle(row) + ": " + std::string(field->name) +
            (row.area == Area::Assign ? " of source " + std::to_string(source) : "");
        if (row.heard == Heard::NotHeard)
          EXPECT_EQ(change, 0) << what;
        else
          EXPECT_GT(change, 1e-4 * against.Energy(0, 1.0)) << what;
      }
}

}  // namespace
}  // namespace tavlo::host::outputs
