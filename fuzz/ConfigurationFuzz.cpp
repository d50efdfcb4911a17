// The configuration reader on any bytes as tavlo.ini: the start-up load and
// a Reset after it, the section reader and the [host] settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Configuration.h"
#include "host/OutputConfig.h"
#include "midi/MessageText.h"
#include "params/ModelSetUp.h"

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = app::Configuration::TextLines(bytes, true);

  params::ParameterModel model;
  midi::MessageTemplates templates;
  templates.Load();
  std::string docDefault, viewerCommand, options;
  app::ConfigurationTargets targets{model.names, model.largeStep, docDefault, viewerCommand};
  targets.appendOptionLine = [&](const std::string& line) { options += line; };
  // The SendMs line goes out as the program sends it: its text as bytes.
  targets.sendMessage = [](const std::string& text) { (void)midi::TextToBytes(text); };
  for (int round = 0; round < 2; ++round) {  // start-up, then a Reset
    params::InitParameterModel(model, templates);
    app::Configuration::LoadLines(lines, targets);
    params::KitCheck(model);
  }

  for (const char* section : {"usage", "user", "tempe", "progr"}) {
    std::vector<std::string> sectionLines(21);
    app::Configuration::SectionLines(lines, section, sectionLines);
  }

  host::OutputConfig outputs;
  std::vector<std::string> errors;
  host::ApplyHostSettings(
      app::Configuration::HostSettings(app::Configuration::TextLines(bytes, false)), outputs,
      errors);
  return 0;
}
