#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/RunTavlo.h"

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

struct StderrRun {
  int status = -1;
  std::vector<std::string> lines;  // of stderr
};

// Runs the program (window or headless as the arguments say) in a fresh
// directory with the shipped tavlo.ini, and keeps the lines of its stderr.
StderrRun RunForMessages(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& hostSection) {
  static int counter = 0;
  TemporaryDirectory directory(
      fs::temp_directory_path() /
      ("tavlo-messages-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)));
  {
    std::ifstream shipped(fs::path(TAVLO_SOURCE_DIR) / "data" / "tavlo.ini", std::ios::binary);
    std::ofstream ini(directory / "tavlo.ini", std::ios::binary);
    ini << hostSection << shipped.rdbuf();
  }
  std::vector<std::string> argv = {TAVLO_BINARY, "--keys", ""};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::string errPath = (directory / "stderr.txt").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.Path().c_str()) != 0) ::_exit(120);
    for (const char* name : {"TAVLO", "TAVLOINI", "WAYLAND_DISPLAY"}) ::unsetenv(name);
    ::setenv("XDG_CONFIG_HOME", directory.Path().c_str(), 1);
    // No JACK server of anyone else's is found, and none is started.
    ::setenv("JACK_DEFAULT_SERVER", ("tavlo-none-" + std::to_string(::getpid())).c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    // A sanitizer build's own report of the leaks it was told to ignore
    // (libjack's, SDL's video drivers') is no message of the program's.
    ::setenv("LSAN_OPTIONS", "print_suppressions=0", 0);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (!std::freopen(errPath.c_str(), "w", stderr)) ::_exit(121);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(122);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  StderrRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(errPath);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

struct MessageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  std::string hostSection;
  // Every fragment must stand in one and the same line: what failed, and
  // what to do next.
  std::vector<std::string> fragments;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

bool HasSequencer() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

std::vector<MessageCase> Cases() {
  const std::string missingIni = (fs::temp_directory_path() / "tavlo-no-such-dir").string();
  return {
      {"JackPortWithoutServer",
       {"--headless", "--mpu=jack:nosuch"},
       {},
       "",
       {"--mpu=jack:nosuch", "no JACK server is running", "the MPU-401 board is absent",
        "--mpu=OUTPUT"}},
      {"AlsaPortWithTheValueAfterASpace",
       {"--headless", "--mpu", "alsa:nosuch"},
       {},
       "",
       HasSequencer()
           ? std::vector<std::string>{"--mpu=alsa:nosuch", "named like \"nosuch\"", "there are",
                                      "--list-outputs"}
           : std::vector<std::string>{"--mpu=alsa:nosuch", "/dev/snd/seq", "modprobe snd-seq",
                                      "the MPU-401 board is absent"}},
      {"MissingSoundFont",
       {"--headless", "--sb=synth:/no/such/font.sf2"},
       {},
       "",
       {"--sb=synth:/no/such/font.sf2", "no such file", "--list-outputs",
        "the Sound Blaster is absent"}},
      {"FileThatIsNoSoundFont",
       {"--headless", "--serial", "wav:out.wav:tavlo.ini"},
       {},
       "",
       {"--serial=wav:out.wav:tavlo.ini", "is not a SoundFont", "the RS-232C port is absent"}},
      {"AudioDeviceThatCannotBeOpened",
       {"--headless", "--sb=synth:driver=alsa,device=hw:99,0"},
       {},
       "",
       {"--sb=synth:driver=alsa,device=hw:99,0", "cannot open the audio device",
        "alsa driver on hw:99,0", "synth:driver=NAME chooses one of",
        "the Sound Blaster is absent"}},
      {"AudioDriverFluidSynthLacks",
       {"--headless", "--sb=synth:driver=nosuch"},
       {},
       "",
       {"FluidSynth has no audio driver \"nosuch\"", "synth:driver=NAME chooses one of",
        "the Sound Blaster is absent"}},
      {"OutputFromTheHostSection",
       {"--headless"},
       {},
       "[host]\nsb=synth:/no/such/font.sf2\n",
       {"tavlo.ini [host] sb=synth:/no/such/font.sf2", "no such file",
        "the Sound Blaster is absent"}},
      {"DisplayWithoutServer",
       {},
       {{"DISPLAY", ":7361"}},
       "",
       {"cannot open the window", "no X server answers on DISPLAY=:7361", "--headless"}},
      {"ConfigurationPrefixWithoutSlash",
       {"--headless"},
       {{"TAVLOINI", missingIni}},
       "",
       {"File not found", missingIni + "tavlo.ini", "TAVLOINI is a prefix",
        "TAVLOINI=" + missingIni + "/"}},
  };
}

class StartUpMessagesTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(StartUpMessagesTest, OneLineSaysWhatFailedAndWhatToDoNext) {
  const MessageCase& c = GetParam();
  const StderrRun run = RunForMessages(c.arguments, c.environment, c.hostSection);
  std::ostringstream all;
  for (const std::string& line : run.lines) all << line << "\n";
  int matching = 0;
  for (const std::string& line : run.lines) {
    bool whole = true;
    for (const std::string& fragment : c.fragments)
      whole = whole && line.find(fragment) != std::string::npos;
    matching += whole ? 1 : 0;
    // Nothing of the libraries' own comes with it.
    EXPECT_TRUE(line.starts_with("tavlo: ") || line.starts_with("Error:[TAVLO.INI]"))
        << "stray line: " << line;
  }
  EXPECT_EQ(matching, 1) << all.str();
}

INSTANTIATE_TEST_SUITE_P(Messages, StartUpMessagesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo::testing
