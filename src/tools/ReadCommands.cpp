#include "tools/ReadCommands.h"

#include "midi/ConsoleModuleLink.h"
#include "params/PartChannel.h"
#include "params/SystemScreen.h"
#include "tools/ReadbackModel.h"
#include "tools/VerifyWindow.h"

namespace tavlo::tools {

namespace {

constexpr size_t kStatusWidth = 78;

midi::ReadReport RunRead(ReadContext& context, const std::string& verb) {
  const auto requests = ReadRequests();
  midi::ConsoleModuleLink link(context.console, context.sendPath, context.answers, verb);
  return midi::ModuleReader(link, context.deviceId()).Run(requests);
}

// The values the main frame shows on every screen, the system fields and the
// parts' receive channels, as the loaders redraw them; each screen draws its
// own table when it comes back.
void ShowFrameValues(console::Console& console, const params::ParameterModel& model) {
  params::ShowSystemFields(console, model);
  console.SetColour(console::kCyan);
  for (int part = 1; part <= params::kParts; ++part) params::PrintPartChannel(console, model, part);
}

bool WentWrong(const midi::ReadReport& report) {
  return report.stopped || !report.unanswered.empty() ||
         report.wrongChecksums + report.notAsked > 0;
}

}  // namespace

std::string ReadSummary(std::string_view verb, const midi::ReadReport& report,
                        std::string_view counts) {
  std::string text = std::string(verb) + ": ";
  if (report.silent || (report.requests > 0 && report.answers.empty() &&
                        report.unanswered.size() == static_cast<size_t>(report.requests)))
    return text + "no answer from the module (is its MIDI OUT on --module-in?)";
  text += counts;
  if (report.stopped) text += "; stopped";
  if (const int dropped = report.wrongChecksums + report.notAsked; dropped > 0) {
    text += "; " + std::to_string(dropped) + " dropped";
    if (report.wrongChecksums > 0 && report.notAsked > 0)
      text += " (" + std::to_string(report.wrongChecksums) + " checksum)";
    else
      text += report.wrongChecksums > 0 ? " (checksum)" : " (not asked)";
  }
  if (!report.unanswered.empty()) {
    // How many, so that a list cut at the end of the row still says it.
    const size_t count = report.unanswered.size();
    text += count == 1 ? "; no answer: " : "; no answer (" + std::to_string(count) + "): ";
    for (size_t i = 0; i < report.unanswered.size(); ++i)
      text += (i ? ", " : "") + report.unanswered[i];
  }
  if (text.size() > kStatusWidth) text = text.substr(0, kStatusWidth - 3) + "...";
  return text;
}

params::ScreenEnd ReadCommand::Run() {
  const midi::ReadReport report = RunRead(context_, "Read");
  const ReadOutcome outcome = TakeAnswers(context_.model, report.answers);
  ShowFrameValues(context_.console, context_.model);
  std::string counts =
      std::to_string(outcome.values) + " values, " + std::to_string(outcome.changed) + " changed";
  // A value the editor cannot hold stays the editor's own: said, not hidden.
  if (outcome.refused > 0) counts += ", " + std::to_string(outcome.refused) + " kept";
  const bool wrong = WentWrong(report) || outcome.refused > 0;
  if (wrong) context_.console.Beep();
  midi::ShowStatusLine(context_.console, ReadSummary("Read", report, counts),
                       wrong ? console::kRed : console::kGreen);
  return params::ScreenEnd::Done;
}

params::ScreenEnd VerifyCommand::Run() {
  const midi::ReadReport report = RunRead(context_, "Verify");
  std::vector<ValueDifference> differences = CompareAnswers(context_.model, report.answers);
  std::vector<Difference> shown;
  for (const ValueDifference& difference : differences) shown.push_back(difference.shown);
  const std::string counts = std::to_string(differences.size()) +
                             (differences.size() == 1 ? " difference" : " differences");
  const std::string summary = ReadSummary("Verify", report, counts);
  const bool wrong = WentWrong(report);
  if (wrong) context_.console.Beep();
  midi::ShowStatusLine(context_.console, summary, wrong ? console::kRed : console::kGreen);
  // With nothing to compare there is no list to show: row 25 says why.
  if (report.answers.empty()) return params::ScreenEnd::Done;
  // What could not be compared is said under the list, so that "No
  // differences." is never taken for more than it is.
  std::string notes;
  if (wrong)
    notes = summary.substr(summary.find(';') == std::string::npos ? 0 : summary.find(';') + 2);
  VerifyActions actions;
  const auto values = [](size_t count) {
    return std::to_string(count) + (count == 1 ? " value" : " values");
  };
  actions.sendEditorValues = [&] {
    for (const ValueDifference& difference : differences)
      SendEditorValue(context_.sendPath, context_.model, difference);
    return "Verify: " + values(differences.size()) + " sent to the module";
  };
  actions.takeModuleValues = [&] {
    size_t kept = 0;
    for (const ValueDifference& difference : differences)
      if (!TakeModuleValue(context_.model, difference)) ++kept;
    context_.model.drumKitMarker = context_.model.Value(params::Row::Program, 10);
    std::string text = "Verify: " + values(differences.size() - kept) + " taken from the module";
    if (kept > 0) text += "; " + values(kept) + " kept: the editor cannot hold the module's";
    return text;
  };
  const std::string done = VerifyWindow(context_.console).Run(shown, notes, actions);
  if (!done.empty()) midi::ShowStatusLine(context_.console, done, console::kGreen);
  ShowFrameValues(context_.console, context_.model);
  return params::ScreenEnd::Done;
}

}  // namespace tavlo::tools
