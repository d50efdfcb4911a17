// What a new user meets first: kebri's usage, its help, and what it says
// when an output cannot be used, each from the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KebriProcess.h"
#include "player/SongBytes.h"

namespace tavlo::player {
namespace {

using namespace testing;

// Outcome of one run with the two streams kept apart, so that a test can also demand that the
// other stream stayed empty. The status remains -1 unless the command exited by itself.
struct ApartRun {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the command line with standard output and error kept apart.
ApartRun RunApart(const std::string& command, const std::string& directory) {
  ApartRun run;
  const std::string out = directory + "/out", err = directory + "/err";
  // std::system returns a wait status, not the exit code: a program that exits with 2 must be
  // unpacked by WEXITSTATUS to give 2.
  const int status = std::system((command + " >" + out + " 2>" + err).c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

// The OUTPUT block of a help text: from "OUTPUT:" to the first line that is
// not indented.
std::string OutputForms(const std::string& help) {
  // The leading newline accepts the heading only at the start of a line; start + 1 then skips that
  // newline.
  const size_t start = help.find("\nOUTPUT:");
  if (start == std::string::npos) return {};
  size_t end = help.find('\n', start + 1);
  // When the text ends in a newline, end + 1 equals its size; compare then sees an empty piece,
  // which is unequal, and the loop stops.
  while (end != std::string::npos && help.compare(end + 1, 2, "  ") == 0)
    end = help.find('\n', end + 1);
  // The length end - start takes in the closing newline: with start 10 and end 50 it copies the 40
  // characters 11 to 50.
  return help.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

class KebriFirstContactTest : public ::testing::Test {
 protected:
  // Sets the environment in the test process, from which each program started later inherits it.
  KebriFirstContactTest() {
    ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1);
    // No JACK server answers to this name.
    ::setenv("JACK_DEFAULT_SERVER", ("tavlo-no-server-" + std::to_string(::getpid())).c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("LSAN_OPTIONS", "print_suppressions=0", 1);
    std::system(("mkdir -p " + directory_).c_str());
    song_ = directory_ + "/song.mid";
    WriteBytes(song_, SongFile(0, 96, {Track({{0, {0x90, 0x3C, 0x64}}, {96, {0x80, 0x3C, 0}}})}));
  }
  ~KebriFirstContactTest() override {
    // Any player still running is told to stop before its directory goes; the result is ignored,
    // as most cases leave none.
    RunKebri("--stop");
    std::system(("rm -rf " + directory_).c_str());
  }
  ApartRun Kebri(const std::string& arguments) const {
    return RunApart(std::string(KEBRI_BINARY) + " " + arguments, directory_);
  }

  // The process id keeps test programs that run at the same time out of each other's segment and
  // directory.
  std::string segment_ = "/tavlo-test-first-contact-" + std::to_string(::getpid());
  std::string directory_ = ::testing::TempDir() + "kebri-first-" + std::to_string(::getpid());
  std::string song_;
};

TEST_F(KebriFirstContactTest, EachMessageSaysWhatToDoNext) {
  enum Stream { Out, Err };
  // In these cases 2 marks a command line that is refused, 1 an output that is well formed but
  // cannot be opened. Each text in says must appear somewhere in the chosen stream.
  const struct {
    std::string arguments;
    int status;
    Stream stream;
    std::vector<std::string> says;
  } cases[] = {
      {"", 2, Err, {"Usage: kebri SONG", "--help"}},
      {"--help",
       0,
       Out,
       {"Usage: kebri SONG", "Standard MIDI Files (SMF", "RCP, R36, G18, G36",
        "synth[:SOUNDFONT][:gain=DB][:driver=NAME[,device=DEVICE]]", "--list-outputs"}},
      {"--bogus", 2, Err, {"\"--bogus\": unknown option", "kebri --help"}},
      {"--foreground", 2, Err, {"go with a song"}},
      {song_ + " --out=bogus:x",
       2,
       Err,
       {"\"bogus:x\": unknown output (none, log:FILE, synth[:SOUNDFONT][:gain=DB][:driver="}},
      // An output that matches nothing names what there is.
      {song_ + " --out=synth:driver=nosuch",
       1,
       Err,
       {"port A: FluidSynth has no audio driver \"nosuch\"", "chooses one of ", "jack"}},
      {song_ + " --out=synth:/no/such.sf2",
       1,
       Err,
       {"cannot read the SoundFont /no/such.sf2", "--list-outputs"}},
      {song_ + " --out=jack:nosuch", 1, Err, {"no JACK server is running", "alsa:NAME"}},
      {"--list-outputs",
       0,
       Out,
       {"JACK MIDI ports (jack:NAME):", "Audio drivers of the synthesizer", "Default: --out="}},
  };
  for (const auto& c : cases) {
    const ApartRun run = Kebri(c.arguments);
    const std::string& text = c.stream == Out ? run.out : run.err;
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out << run.err;
    // The stream that was not chosen must be empty, so help never leaks to standard error nor a
    // complaint to standard output.
    EXPECT_EQ(c.stream == Out ? run.err : run.out, "") << c.arguments;
    for (const std::string& part : c.says)
      EXPECT_NE(text.find(part), std::string::npos) << c.arguments << ": no \"" << part << "\" in\n"
                                                    << text;
  }
}

TEST_F(KebriFirstContactTest, BothProgramsNameTheSameOutputs) {
  const ApartRun kebri = Kebri("--help");
  const ApartRun tavlo = RunApart(std::string(TAVLO_BINARY) + " --help", directory_);
  ASSERT_EQ(tavlo.status, 0);
  const std::string forms = OutputForms(tavlo.out);
  // Without this check two help texts that both lack the block would compare equal as empty
  // strings.
  ASSERT_NE(forms.find("driver=NAME"), std::string::npos) << tavlo.out;
  EXPECT_EQ(OutputForms(kebri.out), forms) << kebri.out;
}

}  // namespace
}  // namespace tavlo::player
