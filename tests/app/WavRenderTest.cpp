/*
 * Runs the real program as a child process, kills it in the middle of a render and compares the
 * WAV header left on disk with the length of the file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

// Little-endian: bytes 24 00 00 00 (hex) give 36. The top byte is widened to unsigned first, since
// shifting 80h or more by 24 would reach an int's sign bit.
uint32_t Word(const std::vector<uint8_t>& file, size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
         static_cast<uint32_t>(file[at + 3]) << 24;
}

// A long render killed half-way leaves a file whose header declares the
// sound it holds, give or take the last second.
TEST(WavRender, KilledRenderDeclaresItsSound) {
  if (!fs::exists("/usr/share/sounds/sf2/FluidR3_GS.sf2")) GTEST_SKIP() << "no SoundFont";
  const fs::path directory =
      fs::temp_directory_path() / ("tavlo-wav-kill-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  const fs::path wav = directory / "out.wav";
  constexpr uintmax_t kSecond = 44100 * 4;

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("TAVLOINI", TAVLO_SOURCE_DIR "/data/", 1);
    ::unsetenv("TAVLO");
    // The child leaves through _exit, so it neither runs on into the test code nor flushes buffers
    // copied from the parent.
    if (!std::freopen("/dev/null", "w", stderr)) ::_exit(121);
    const std::string sb = "--sb=wav:" + wav.string();
    // Ten minutes of sound after the note: the render at the end takes a while.
    ::execl(TAVLO_BINARY, TAVLO_BINARY, "--headless", sb.c_str(), "--keys", "5 WAIT:600000",
            static_cast<char*>(nullptr));
    ::_exit(122);
  }
  const auto size = [&] {
    std::error_code error;
    const uintmax_t bytes = fs::file_size(wav, error);
    return error ? 0 : bytes;
  };
  // A missing file counts as size 0, so polling starts before the child has created it. It stops
  // at 529244 bytes or after 60000 tries.
  for (int i = 0; i < 60000 && size() < 44 + 3 * kSecond; ++i) ::usleep(1000);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the render ended before it was killed";

  std::ifstream in(wav, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(file.size(), 44 + 3 * kSecond);
  const uintmax_t declared = Word(file, 40);
  EXPECT_EQ(Word(file, 4), 36 + declared);
  EXPECT_LE(44 + declared, file.size());
  EXPECT_GE(44 + declared + kSecond + 8192, file.size());
  fs::remove_all(directory);
}

}  // namespace
}  // namespace tavlo::testing
