// The editor beside kebri, both as real processes: kebri plays a song the
// test writes to a log output, the editor runs headless with a key script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/RunTavlo.h"
#include "host/PlayerSegment.h"
#include "player/SongBytes.h"

namespace tavlo {
namespace {

using namespace player::testing;

class EditorBesidePlayerTest : public ::testing::Test {
 protected:
  EditorBesidePlayerTest() { ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1); }
  ~EditorBesidePlayerTest() override {
    Kebri("--stop");
    host::PlayerSegment::Remove(segment_);
  }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = (songs_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static int Kebri(const std::string& arguments) {
    const int status =
        std::system((std::string(KEBRI_BINARY) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A bar of four quarter notes on channel 1, looping.
  std::string Tune(const std::string& name) const {
    return Write(
        name,
        SongFile(
            0, 480,
            {Track({{0, Name("Tune")}, {0, {0x90, 0x3C, 0x64}}, {1920, {0x80, 0x3C, 0x00}}})}));
  }

  std::string segment_ = "/tavlo-test-beside-" + std::to_string(::getpid());
  testing::TemporaryDirectory songs_{std::filesystem::temp_directory_path() /
                                     ("tavlo-songs-" + std::to_string(::getpid()))};
};

TEST_F(EditorBesidePlayerTest, TheEditorSendsNoGsResetOfItsOwn) {
  ASSERT_EQ(Kebri(Tune("tune.mid") + " --out=log:" + (songs_ / "kebri.log").string()), 0);
  const testing::RunResult editor = testing::RunTavlo({"--mpu=log:mpu.log"});
  EXPECT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_EQ(editor.ReadFile("mpu.log").find("F0 41 10 42 12 40 00 7F 00 41 F7"), std::string::npos);
}

}  // namespace
}  // namespace tavlo
