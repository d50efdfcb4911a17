/*
 * Checks that a start-up failure is explained in one stderr line that says both what went wrong
 * and what to do about it. A table of cases supplies arguments, environment and a configuration
 * section; StderrLines turns a case into a run of the real program and splits its stderr. The
 * parameterised test then looks for the line holding all the case's fragments and rejects any line
 * without one of the program's own prefixes. Since RunTavlo redirects the whole process's stderr
 * to a file, output from the libraries is caught too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/RunTavlo.h"

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

// The program's stderr lines for a run that fails at start-up: no JACK
// server of anyone else's is found (and none is started), and a sanitizer
// build's report of the leaks it was told to ignore (libjack's, SDL's video
// drivers') is no message of the program's.
std::vector<std::string> StderrLines(const std::vector<std::string>& arguments,
                                     std::vector<std::pair<std::string, std::string>> environment,
                                     const std::string& hostSection) {
  // Inserted at the front because RunTavlo sets the variables in order, overwriting as it goes: a
  // case that names one of these itself comes later and wins.
  environment.insert(environment.begin(),
                     {{"JACK_DEFAULT_SERVER", "tavlo-none-" + std::to_string(::getpid())},
                      {"JACK_NO_START_SERVER", "1"},
                      {"WAYLAND_DISPLAY", ""},
                      {"LSAN_OPTIONS", "print_suppressions=0"},
                      {"ASAN_OPTIONS", "detect_leaks=0"}});
  // "--window" is a marker for this helper, recognised as the first argument alone. It is removed
  // before the run and makes RunTavlo leave out --headless.
  const bool headless = arguments.empty() || arguments.front() != "--window";
  std::vector<std::string> rest(arguments.begin() + (headless ? 0 : 1), arguments.end());
  rest.insert(rest.begin(), {"--keys", ""});
  // hostSection goes in as the text before the shipped tavlo.ini; when empty, the copied file
  // stays as it is.
  const RunResult run = RunTavlo(rest, environment, true, hostSection, headless);
  std::vector<std::string> lines;
  std::istringstream in(run.stderrText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct MessageCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  std::string hostSection;
  // Every fragment must stand in one and the same line: what failed, and
  // what to do next.
  std::vector<std::string> fragments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in MessageCase's namespace;
// otherwise a parameter would be printed as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// Decides which message the ALSA case expects: with the sequencer device usable the port name is
// at fault, without it the device itself is.
bool HasSequencer() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

std::vector<MessageCase> Cases() {
  // Has no trailing slash on purpose. Used as a prefix it runs into the file name, so with /tmp as
  // the temporary directory the program looks for /tmp/tavlo-no-such-dirtavlo.ini.
  const std::string missingIni = (fs::temp_directory_path() / "tavlo-no-such-dir").string();
  // The message is expected to join option and value with "=", even where a case passes them as
  // two arguments; a setting from the configuration is named by file and section instead. The case
  // of a file that is no SoundFont uses tavlo.ini, which RunTavlo has copied into the run's
  // directory, so it exists but has the wrong format.
  return {
      {"JackPortWithoutServer",
       {"--mpu=jack:nosuch"},
       {},
       "",
       {"--mpu=jack:nosuch", "no JACK server is running", "the MPU-401 board is absent",
        "--mpu=OUTPUT"}},
      {"AlsaPortWithTheValueAfterASpace",
       {"--mpu", "alsa:nosuch"},
       {},
       "",
       HasSequencer()
           ? std::vector<std::string>{"--mpu=alsa:nosuch", "named like \"nosuch\"", "there are",
                                      "--list-outputs"}
           : std::vector<std::string>{"--mpu=alsa:nosuch", "/dev/snd/seq", "modprobe snd-seq",
                                      "the MPU-401 board is absent"}},
      {"MissingSoundFont",
       {"--sb=synth:/no/such/font.sf2"},
       {},
       "",
       {"--sb=synth:/no/such/font.sf2", "no such file", "--list-outputs",
        "the Sound Blaster is absent"}},
      {"FileThatIsNoSoundFont",
       {"--serial", "wav:out.wav:tavlo.ini"},
       {},
       "",
       {"--serial=wav:out.wav:tavlo.ini", "is not a SoundFont", "the RS-232C port is absent"}},
      {"AudioDeviceThatCannotBeOpened",
       {"--sb=synth:driver=alsa,device=hw:99,0"},
       {},
       "",
       {"--sb=synth:driver=alsa,device=hw:99,0", "cannot open the audio device",
        "alsa driver on hw:99,0", "synth:driver=NAME chooses one of",
        "the Sound Blaster is absent"}},
      {"AudioDriverFluidSynthLacks",
       {"--sb=synth:driver=nosuch"},
       {},
       "",
       {"FluidSynth has no audio driver \"nosuch\"", "synth:driver=NAME chooses one of",
        "the Sound Blaster is absent"}},
      {"OutputFromTheHostSection",
       {},
       {},
       "[host]\nsb=synth:/no/such/font.sf2\n",
       {"tavlo.ini [host] sb=synth:/no/such/font.sf2", "no such file",
        "the Sound Blaster is absent"}},
      {"DisplayWithoutServer",
       {"--window"},
       {{"DISPLAY", ":7361"}},
       "",
       {"cannot open the window", "no X server answers on DISPLAY=:7361", "--headless"}},
      {"ConfigurationPrefixWithoutSlash",
       {},
       {{"TAVLOINI", missingIni}},
       "",
       {"File not found", missingIni + "tavlo.ini", "TAVLOINI is a prefix",
        "TAVLOINI=" + missingIni + "/"}},
  };
}

class StartUpMessagesTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(StartUpMessagesTest, OneLineSaysWhatFailedAndWhatToDoNext) {
  const MessageCase& c = GetParam();
  const std::vector<std::string> lines = StderrLines(c.arguments, c.environment, c.hostSection);
  std::ostringstream all;
  for (const std::string& line : lines) all << line << "\n";
  int matching = 0;
  for (const std::string& line : lines) {
    // One missing fragment is enough to rule the line out.
    bool whole = true;
    for (const std::string& fragment : c.fragments)
      whole = whole && line.find(fragment) != std::string::npos;
    matching += whole ? 1 : 0;
    // Nothing of the libraries' own comes with it.
    EXPECT_TRUE(line.starts_with("tavlo: ") || line.starts_with("Error:[TAVLO.INI]"))
        << "stray line: " << line;
  }
  // Fragments spread over two lines give 0 and a message printed twice gives 2, so both fail, with
  // the complete stderr shown.
  EXPECT_EQ(matching, 1) << all.str();
}

// Names the tests after their cases instead of numbering them, so a failure or a filter can point
// to JackPortWithoutServer.
INSTANTIATE_TEST_SUITE_P(Messages, StartUpMessagesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo::testing
