#include <gtest/gtest.h>

#include "gs/Exclusive.h"
#include "kit/HeadlessEditor.h"
#include "params/ModelAddresses.h"
#include "params/ModelSetUp.h"
#include "tools/ReadCommands.h"
#include "tools/ReadbackModel.h"

namespace tavlo::tools {
namespace {

using Bytes = std::vector<uint8_t>;

midi::ModuleAnswer Answer(gs::Address address, Bytes data) { return {address, std::move(data)}; }

// Every value the editor keeps lies in one request, and no request asks a
// module for more than it sends in one data set.
TEST(ReadbackModelTest, TheRequestsCoverEveryValueTheEditorKeeps) {
  const auto requests = ReadRequests();
  EXPECT_EQ(requests.size(), 44u);
  for (const midi::ReadRequest& request : requests) {
    EXPECT_LE(request.size, midi::ModuleReader::kLargestRequest) << request.name;
    EXPECT_EQ(request.held.size(), static_cast<size_t>(request.size)) << request.name;
  }
  for (int part = 1; part <= 16; ++part)
    for (const params::ModelCell& cell : params::CellsInTheModule()) {
      const auto at = params::MemoryAddressOf(cell, part);
      if (!at || at->model != gs::Model::Gs) continue;
      int covering = 0;
      for (const midi::ReadRequest& request : requests)
        if (at->address >= request.address &&
            at->address < request.address + static_cast<uint32_t>(request.size))
          ++covering;
      EXPECT_EQ(covering, 1) << "address " << std::hex << at->address;
    }
}

// Answers go into the model; what no answer covered stays as it was, even
// where a part's answer brought a new kit (whose map the module resets).
TEST(ReadbackModelTest, AnswersTakeTheirValuesAndNothingElseMoves) {
  params::ParameterModel model;
  midi::MessageTemplates templates;
  templates.Load();
  params::InitParameterModel(model, templates);
  model.DrumValues[9][0] = 99;  // note 36's level, which no answer brings
  const auto before = model.PartValueTable;
  const std::vector<midi::ModuleAnswer> answers = {
      Answer(gs::address::PartValue(0, 0x30), {80, 70}),  // part 1: vibrato rate, depth
      Answer(gs::address::PartValue(9, 0x01), {8}),       // part 10: another kit
      Answer(gs::address::Drum(0, 2, 120), {90}),         // a note the editor does not keep
  };
  const ReadOutcome outcome = TakeAnswers(model, answers);
  EXPECT_EQ(outcome.values, 3);
  EXPECT_EQ(outcome.changed, 3);
  EXPECT_EQ(model.Value(params::Row::VibratoRate, 1), 80);
  EXPECT_EQ(model.Value(params::Row::VibratoDepth, 1), 70);
  EXPECT_EQ(model.Value(params::Row::Program, 10), 8);
  EXPECT_EQ(model.DrumValues[9][0], 99);
  EXPECT_EQ(model.drumKitMarker, 8);  // the drum setup is now the new kit's, as it stands
  auto after = model.PartValueTable;
  after[params::Row::VibratoRate][1] = before[params::Row::VibratoRate][1];
  after[params::Row::VibratoDepth][1] = before[params::Row::VibratoDepth][1];
  after[params::Row::Program][10] = before[params::Row::Program][10];
  EXPECT_EQ(after, before);
  // The same answers compared: nothing differs any more; one value set
  // otherwise is one difference, named without its part.
  EXPECT_TRUE(CompareAnswers(model, answers).empty());
  model.Value(params::Row::VibratoDepth, 1) = 64;
  const auto differences = CompareAnswers(model, answers);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].shown.what, "Vibrato Depth");
  EXPECT_EQ(differences[0].shown.part, 1);
  EXPECT_EQ(differences[0].shown.editorValue, 64);
  EXPECT_EQ(differences[0].shown.moduleValue, 70);
}

// S of the Verify window sends each editor value to the address the module
// keeps it at: a part whose channel is off gets its level all the same.
TEST(ReadbackModelTest, TheEditorsValueGoesToItsAddress) {
  kit::HeadlessEditor editor;
  params::InitParameterModel(editor.model, editor.send.Templates());
  editor.model.Value(params::Row::Channel, 3) = params::Row::ChannelOff;
  editor.model.Value(params::Row::Volume, 3) = 90;
  const gs::Address level = gs::address::PartValue(2, 0x19);
  const std::vector<midi::ModuleAnswer> answers = {Answer(level, {100})};
  const auto differences = CompareAnswers(editor.model, answers);
  ASSERT_EQ(differences.size(), 1u);
  editor.mpu.Clear();
  SendEditorValue(editor.send, editor.model, differences[0]);
  EXPECT_EQ(editor.mpu.Bytes(), gs::DataSet(gs::Model::Gs, level, Bytes{90}));
}

// Row 25 after a read: the counts, then each fault, and never past the row.
TEST(ReadbackModelTest, TheSummarySaysWhatWentWrong) {
  midi::ReadReport report;
  report.requests = 44;
  report.answers.resize(40);
  EXPECT_EQ(ReadSummary("Read", report, "787 values, 12 changed"), "Read: 787 values, 12 changed");
  report.unanswered = {"part 5"};
  report.wrongChecksums = 3;
  EXPECT_EQ(ReadSummary("Read", report, "770 values, 0 changed"),
            "Read: 770 values, 0 changed; 3 dropped (checksum); no answer: part 5");
  report.stopped = true;
  report.notAsked = 1;
  for (int part = 6; part <= 16; ++part)
    report.unanswered.push_back("part " + std::to_string(part));
  const std::string cut = ReadSummary("Verify", report, "3 differences");
  EXPECT_EQ(cut.size(), 78u);
  EXPECT_EQ(cut.substr(0, 64), "Verify: 3 differences; stopped; 4 dropped (3 checksum); no answe");
  EXPECT_TRUE(cut.ends_with("..."));
  EXPECT_NE(cut.find("; no answer (12): "), std::string::npos) << cut;
  report = {};
  report.requests = 3;
  report.silent = true;
  report.unanswered = {"system", "system effects", "part 1"};
  EXPECT_EQ(ReadSummary("Read", report, "0 values, 0 changed"),
            "Read: no answer from the module (is its MIDI OUT on --module-in?)");
}

}  // namespace
}  // namespace tavlo::tools
