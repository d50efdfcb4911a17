#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/TemporaryDirectory.h"

namespace tavlo::testing {

// The text dump of a finished run, split into its parts.
struct TextScreen {
  std::vector<std::string> rows;        // 25 rows as UTF-8
  std::vector<std::string> attributes;  // 25 rows of attribute characters
  int beeps = -1;

  // Row and column are 1-based; columns count cells (one per byte of CP932),
  // so this reads the attribute row directly and the text row as UTF-8.
  std::string Text(int row) const { return rows.at(row - 1); }
  std::string Attributes(int row, int column, int length) const {
    return attributes.at(row - 1).substr(column - 1, length);
  }
};

// What a run left: its exit status, its screen and the files of its
// directory, readable as long as the result lives.
struct RunResult {
  explicit RunResult(std::filesystem::path path) : directory(std::move(path)) {}
  int status = -1;
  TextScreen screen;
  std::string stderrText;
  TemporaryDirectory directory;
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(directory / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

inline TextScreen ParseTextDump(const std::string& dump) {
  TextScreen screen;
  std::istringstream in(dump);
  std::string line;
  for (int i = 0; i < 25 && std::getline(in, line); ++i) screen.rows.push_back(line);
  std::getline(in, line);  // the empty line
  for (int i = 0; i < 25 && std::getline(in, line); ++i) screen.attributes.push_back(line);
  if (std::getline(in, line) && line.rfind("beeps ", 0) == 0)
    screen.beeps = std::stoi(line.substr(6));
  return screen;
}

// Runs the real program headless in a fresh directory (which it keeps as its
// current directory, and which goes with the result), with a copy of the shipped tavlo.ini unless
// told not to, and iniPrefix written before the copy's first line. Without
// headless it asks for the window (where the test wants it to fail).
inline RunResult RunTavlo(std::vector<std::string> arguments,
                          std::vector<std::pair<std::string, std::string>> environment = {},
                          bool copyConfiguration = true, const std::string& iniPrefix = "",
                          bool headless = true) {
  namespace fs = std::filesystem;
  static int counter = 0;
  RunResult result(fs::temp_directory_path() /
                   ("tavlo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)));
  if (copyConfiguration)
    fs::copy_file(fs::path(TAVLO_SOURCE_DIR) / "data" / "tavlo.ini",
                  result.directory / "tavlo.ini");
  if (!iniPrefix.empty()) {  // lines before the shipped file's, so their sections come first
    std::ifstream shipped(result.directory / "tavlo.ini", std::ios::binary);
    std::ostringstream text;
    text << iniPrefix << shipped.rdbuf();
    shipped.close();
    std::ofstream(result.directory / "tavlo.ini", std::ios::binary) << text.str();
  }

  std::vector<std::string> argv = {TAVLO_BINARY, "--dump-text", "screen.txt"};
  if (headless) argv.insert(argv.begin() + 1, "--headless");
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(result.directory.Path().c_str()) != 0) ::_exit(120);
    ::unsetenv("TAVLO");
    ::unsetenv("TAVLOINI");
    // A player someone runs on this machine is not the test's, unless the
    // test names one.
    ::setenv("KEBRI_SEGMENT", ("/tavlo-test-no-player-" + std::to_string(::getpid())).c_str(), 0);
    ::setenv("XDG_CONFIG_HOME", result.directory.Path().c_str(), 1);
    for (auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    const std::string err = (result.directory / "stderr.txt").string();
    if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(121);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(122);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.screen = ParseTextDump(result.ReadFile("screen.txt"));
  result.stderrText = result.ReadFile("stderr.txt");
  return result;
}

}  // namespace tavlo::testing
