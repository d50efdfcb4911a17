/*
 * Drives the real program with scripted keys through the ways of leaving it. F10 or the close
 * button asks first; Y leads on to the file name, where ESC ends without saving and RET saves and
 * ends. Several scripts finish with the key 5, whose note "90 3C 64" shows up in the MIDI log only
 * if the editor was still reading keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

// Bare names in a set, so the comparison doesn't depend on the order in which the directory is
// listed.
std::set<std::string> FilesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// What a run leaves behind without saving. mpu.log is among them, so a test that compares against
// this set must pass --mpu=log:mpu.log.
const std::set<std::string> kRunFiles = {"tavlo.ini", "mpu.log", "screen.txt", "stderr.txt"};

TEST(End, AsksAndAnyKeyButYesGoesOn) {
  const RunResult asking = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F10"});
  EXPECT_NE(asking.screen.Text(13).find("終了してもよろしいですか。"), std::string::npos);
  EXPECT_EQ(asking.screen.Attributes(14, 34, 1), "E");  // Y in reverse red
  EXPECT_EQ(asking.screen.Attributes(14, 13, 20), std::string(20, '4'));

  const RunResult stays = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F10 N WAIT:1 5"});
  ASSERT_EQ(stays.status, 0) << stays.stderrText;
  const std::vector<std::string> messages = LogLines(stays, "mpu.log");
  ASSERT_EQ(messages.size(), 17u);  // all notes off on 16 channels, then the test note
  EXPECT_EQ(messages.front(), "B0 7B 00");
  EXPECT_EQ(messages.back(), "90 3C 64");
  EXPECT_EQ(stays.screen.Text(13).find("終了"), std::string::npos);
  EXPECT_EQ(stays.screen.Text(7).substr(0, 24), " Part            Vibrato");  // back in Part1
}

TEST(End, TheCloseButtonAsksAsEndDoes) {
  const RunResult asking = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F3 CLOSE"});
  EXPECT_NE(asking.screen.Text(13).find("終了してもよろしいですか。"), std::string::npos);
  // The answer is a small n here, while the F10 test types a capital one.
  const RunResult stays =
      RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F3 CLOSE WAIT:1 n WAIT:1 5"});
  ASSERT_EQ(stays.status, 0) << stays.stderrText;
  const std::vector<std::string> messages = LogLines(stays, "mpu.log");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "90 3C 64"), messages.end());
  EXPECT_EQ(stays.screen.Attributes(9, 12, 3), "GGG");  // still in Part1, its cursor shown
}

TEST(End, YesThenEscEndsWithoutWritingAnything) {
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F10 Y ESC 5"});
  EXPECT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(LogLines(run, "mpu.log").back(), "90 3C 64");  // the 5 is never read
  EXPECT_EQ(FilesIn(run.directory.Path()), kRunFiles);
  // The question must be wiped from the screen before the program ends.
  EXPECT_EQ(run.screen.Text(13), std::string(80, ' '));
}

TEST(End, YesAndANameSavesTheFourFilesAndEnds) {
  // RET alone accepts the name the dialog offers, hence the TAVLO files below.
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F10 Y RET 5"});
  EXPECT_EQ(run.status, 0) << run.stderrText;
  std::set<std::string> expected = kRunFiles;
  expected.insert({"TAVLO.def", "TAVLO.ex", "TAVLO.set", "TAVLO.syx"});
  EXPECT_EQ(FilesIn(run.directory.Path()), expected);
  EXPECT_NE(LogLines(run, "mpu.log").back(), "90 3C 64");  // the 5 is never read
}

// A save that cannot write its files (the name's directory does not exist)
// shows why on row 25, and the editor goes on: nothing is lost.
TEST(End, AFailedSaveKeepsTheEditorRunning) {
  // Five BS erase the offered "TAVLO", so the typed name is taken from the run directory, where
  // nodir is missing.
  const std::string keys = "F10 Y BS BS BS BS BS \"nodir/x\" RET";
  const RunResult shown = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", keys});
  EXPECT_EQ(shown.status, 0) << shown.stderrText;
  EXPECT_NE(shown.screen.Text(25).find("**Err"), std::string::npos);
  const RunResult goesOn = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", keys + " WAIT:1 5"});
  EXPECT_EQ(LogLines(goesOn, "mpu.log").back(), "90 3C 64");
}

}  // namespace
}  // namespace tavlo::testing
