// The setup as the editor exports it, read by programs of its own: mido (a
// Python MIDI library) reads the SMF, and kebri plays it to the built-in
// synthesizer, whose memory must come out as the editor's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/RunTavlo.h"
#include "gs/GsMemory.h"
#include "host/PlayerSegment.h"
#include "host/outputs/MessageAssembler.h"
#include "host/synth/FluidRenderer.h"
#include "player/SongReader.h"

namespace tavlo {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// These paths are only checked by the synthesizer test, which skips itself when either file is
// missing; the mido test needs neither.
constexpr const char* kGmSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* kGsSoundFont = "/usr/share/sounds/sf2/FluidR3_GS.sf2";

// Edits on Part2, Part1, All, Map1 and Patch, then SHIFT+f.8 and f.6 under
// the name offered (TAVLO): TAVLO.mid, and TAVLO.syx with the rest of Save.
constexpr const char* kEditAndExport =
    "F4 ROLLUP ROLLUP DOWN RIGHT ROLLDOWN F3 ROLLUP DOWN RIGHT ROLLUP F2 ROLLUP "
    "S-F1 ROLLUP ESC S-F3 ROLLUP ESC S-F8 RET F6 RET";

// Gives the test process a shared segment name of its own through KEBRI_SEGMENT. The commands that
// Run starts inherit the variable, so the kebri that plays and the later --stop get the same name.
class SetupExchangeTest : public ::testing::Test {
 protected:
  SetupExchangeTest() { ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1); }
  ~SetupExchangeTest() override {
    // Runs even after an ASSERT has left the test early, so that a started player does not stay
    // behind. The stop comes before the segment and its lock file are removed.
    Run(std::string(KEBRI_BINARY) + " --stop");
    host::PlayerSegment::Remove(segment_);
    ::unlink(host::PlayerSegment::LockPathOf(segment_).c_str());
  }
  // Runs a shell command, waits for it and returns its exit status, with stderr merged into the
  // output. It returns -1 when the pipe cannot be opened or a signal ended the command, so a
  // comparison with 0 fails in those cases too.
  static int Run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    // The pipe is read to its end even when no output is wanted; a child that writes a lot would
    // otherwise block on a full pipe or die when it closes.
    while (std::fgets(buffer, sizeof buffer, pipe))
      if (output) *output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that does not exist yet gives an empty list, which lets the caller poll before the log
  // is there. A last line without its newline counts as a line.
  static std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  // The memory of a module that took the bytes, in order.
  static gs::GsMemory MemoryAfter(const std::string& bytes) {
    // Starts from a fresh memory. Feed returns an empty message until a byte completes one, so
    // Apply sees whole messages only.
    gs::GsMemory memory;
    host::outputs::MessageAssembler assembler;
    for (const char c : bytes)
      if (const auto message = assembler.Feed(static_cast<uint8_t>(c)); !message.empty())
        memory.Apply(message);
    return memory;
  }

  // The process ID keeps test processes that run at the same time apart. The member is initialised
  // before the constructor's body exports it.
  std::string segment_ = "/tavlo-test-exchange-" + std::to_string(::getpid());
};

TEST_F(SetupExchangeTest, MidoReadsTheExportedSmfAsSpaced) {
  if (Run("/usr/bin/python3 -c 'import mido'") != 0) GTEST_SKIP() << "python3-mido is missing";
  const testing::RunResult run = testing::RunTavlo({"/N", "--keys", kEditAndExport});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  std::string output;
  // The script gets both exports, and what it prints becomes the text of the failure.
  const int status =
      Run("/usr/bin/python3 " + std::string(TAVLO_SOURCE_DIR) + "/tests/e2e/smf_setup_check.py " +
              (run.directory / "TAVLO.mid").string() + " " + (run.directory / "TAVLO.syx").string(),
          &output);
  EXPECT_EQ(status, 0) << output;
}

TEST_F(SetupExchangeTest, KebriPlaysTheSmfToTheSynthesizerAsTheEditorHasIt) {
  if (!std::filesystem::exists(kGmSoundFont) || !std::filesystem::exists(kGsSoundFont))
    GTEST_SKIP() << "no SoundFont installed";
  const testing::RunResult run = testing::RunTavlo({"/N", "--keys", kEditAndExport});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string smf = run.ReadFile("TAVLO.mid");
  std::string error;
  // The song is parsed here to learn how many events the player's log must hold.
  const auto song =
      player::ReadSong(std::span(reinterpret_cast<const uint8_t*>(smf.data()), smf.size()), error);
  ASSERT_TRUE(song) << error;

  // kebri, a process of its own, plays the file once through.
  const auto log = run.directory / "kebri.log";
  std::string output;
  ASSERT_EQ(Run(std::string(KEBRI_BINARY) + " " + (run.directory / "TAVLO.mid").string() +
                    " --out=log:" + log.string(),
                &output),
            0)
      << output;
  // Looks at the log every 100 ms until it has a line for each event. After 20 seconds the loop
  // gives up, and the ASSERT_GE below reports the missing lines.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Lines(log).size() < song->events.size() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Run(std::string(KEBRI_BINARY) + " --stop");
  // Read again after the stop, because the count above may have been reached by a last line still
  // being written.
  const std::vector<std::string> lines = Lines(log);
  ASSERT_GE(lines.size(), song->events.size());

  host::outputs::OutputStatus status = host::outputs::OutputStatus::Ok();
  const auto synth = host::outputs::FluidRenderer::Open({kGmSoundFont, kGsSoundFont}, status);
  ASSERT_TRUE(synth) << status.Message();
  // Only the song's events are replayed; lines the log holds beyond them are ignored.
  for (size_t i = 0; i < song->events.size(); ++i) {
    Bytes message;
    std::istringstream hex(lines[i]);
    // One log line is one message as hexadecimal text: "B1 07 6E" becomes the three bytes B1, 07
    // and 6E.
    for (unsigned byte = 0; hex >> std::hex >> byte;) message.push_back(static_cast<uint8_t>(byte));
    synth->Play(message);
  }

  const gs::GsMemory editor = MemoryAfter(run.ReadFile("TAVLO.syx"));
  // Without this check, two untouched memories would compare equal and the test would pass
  // although no edit was exported.
  EXPECT_FALSE(editor == gs::GsMemory()) << "the edits reached the files";
  EXPECT_TRUE(synth->State() == editor);
  // The comparison above only tells that the memories differ; this walk names each differing field
  // with both of its values.
  for (const gs::Block& block : gs::Blocks())
    for (const gs::Field& field : block.fields) {
      const gs::Address a = block.start + field.Offset();
      if (synth->State().Read(block.model, a) != editor.Read(block.model, a))
        ADD_FAILURE() << gs::NameOf(*gs::Locate(block.model, a)) << ": "
                      << synth->State().Read(block.model, a) << " in the synthesizer, "
                      << editor.Read(block.model, a) << " in the editor's file";
    }
}

}  // namespace
}  // namespace tavlo
