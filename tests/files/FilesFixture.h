#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "params/ScreenFixture.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::files::testing {

// The screen fixture with a fresh directory (the current one while the test
// runs) and the messages the module received.
class FilesFixture : public params::testing::ScreenFixture {
 protected:
  FilesFixture() { std::filesystem::current_path(directory_); }
  ~FilesFixture() override { std::filesystem::current_path(previous_); }

  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream file(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

  // The bytes sent, cut into messages: one starts at every status byte, an
  // exclusive one ends at its F7.
  std::vector<std::vector<uint8_t>> SentMessages() const { return Messages(Sent()); }
  static std::vector<std::vector<uint8_t>> Messages(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> messages;
    for (const uint8_t b : bytes) {
      if ((b & 0x80) != 0 && b != 0xF7) messages.emplace_back();
      if (messages.empty()) messages.emplace_back();
      messages.back().push_back(b);
    }
    return messages;
  }
  // The message as text without its trailing space ("F0 41 ... F7").
  static std::string Hex(const std::vector<uint8_t>& message) {
    std::string text = midi::BytesToText(message);
    if (!text.empty()) text.pop_back();
    return text;
  }
  std::vector<std::string> SentTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : SentMessages()) texts.push_back(Hex(m));
    return texts;
  }

  tavlo::testing::TemporaryDirectory run_ = tavlo::testing::DirectoryForThisTest("tavlo_files");
  std::filesystem::path directory_ = run_.Path();
  std::filesystem::path previous_ = std::filesystem::current_path();
};

}  // namespace tavlo::files::testing
