#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "gs/Exclusive.h"
#include "midi/ModuleReader.h"

namespace tavlo::midi {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Address(int a, int b, int c) {
  return static_cast<uint32_t>(a << 14 | b << 7 | c);
}

Bytes DataSetBytes(uint8_t device, uint32_t address, const Bytes& data) {
  return gs::DataSet(gs::Model::Gs, address, data, device);
}

// A module on a virtual clock: it answers each request after a delay with
// its memory (address + offset), in packets, unless told otherwise.
class FakeModule final : public ModuleLink {
 public:
  void SendRequest(std::span<const uint8_t> message) override {
    sent.emplace_back(message.begin(), message.end());
    sentAt.push_back(now);
    const uint32_t address = static_cast<uint32_t>(message[5] << 14 | message[6] << 7 | message[7]);
    const int size = message[8] << 14 | message[9] << 7 | message[10];
    if (silent.count(address)) return;
    for (int at = 0; at < size; at += packet) {
      Bytes data;
      for (int i = at; i < std::min(size, at + packet); ++i)
        data.push_back(static_cast<uint8_t>((address + i) & 0x7F));
      Bytes answer = DataSetBytes(device, address + at, data);
      if (badChecksum.count(address)) answer[answer.size() - 2] ^= 1;
      if (elsewhere.count(address)) answer = DataSetBytes(device, address + 0x80, data);
      pending.push_back({now + delay, answer});
    }
  }
  bool PopAnswer(Bytes& message) override {
    if (pending.empty() || pending.front().first > now) return false;
    message = pending.front().second;
    pending.pop_front();
    return true;
  }
  uint64_t Microseconds() override { return now; }
  void Wait(uint64_t microseconds) override {
    now += microseconds;
    if (onWait) onWait();
  }
  bool StopKey() override {
    const bool stop = escAt && now >= *escAt;
    if (stop) escAt.reset();
    return stop;
  }
  void ShowProgress(std::string_view text) override { progress.emplace_back(text); }

  uint64_t now = 0, delay = 20000;
  int packet = 128;
  uint8_t device = 0x10;
  std::map<uint32_t, bool> silent, badChecksum, elsewhere;
  std::optional<uint64_t> escAt;
  std::function<void()> onWait;
  std::deque<std::pair<uint64_t, Bytes>> pending;
  std::vector<Bytes> sent;
  std::vector<uint64_t> sentAt;
  std::vector<std::string> progress;
};

std::vector<ReadRequest> Requests() {
  return {{"system", "system", Address(0x40, 0x00, 0x00), 7, {}},
          {"part 1", "part 1 of 2", Address(0x40, 0x11, 0x00), 0x4C, {}},
          {"part 2", "part 2 of 2", Address(0x40, 0x12, 0x00), 0x4C, {}},
          {"drum map 1", "drum map 1", Address(0x41, 0x01, 0x00), 128, {}}};
}

TEST(ModuleReaderTest, AsksForEveryRunAtAModulesPaceAndKeepsTheWholeAnswers) {
  FakeModule module;
  module.packet = 50;  // the module sends its answers in pieces
  const auto requests = Requests();
  const ReadReport report = ModuleReader(module, 0x10).Run(requests);

  ASSERT_EQ(module.sent.size(), 4u);
  EXPECT_EQ(module.sent[0],
            (Bytes{0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x00, 0x00, 0x00, 0x07, 0x39, 0xF7}));
  for (size_t i = 1; i < module.sentAt.size(); ++i)
    EXPECT_GE(module.sentAt[i] - module.sentAt[i - 1], 40000u);
  EXPECT_EQ(module.progress,
            (std::vector<std::string>{"system", "part 1 of 2", "part 2 of 2", "drum map 1"}));
  EXPECT_TRUE(report.unanswered.empty());
  EXPECT_FALSE(report.stopped);
  EXPECT_EQ(report.requests, 4);
  size_t bytes = 0;
  for (const ModuleAnswer& answer : report.answers) {
    for (size_t i = 0; i < answer.data.size(); ++i)
      EXPECT_EQ(answer.data[i], (answer.address + i) & 0x7F);
    bytes += answer.data.size();
  }
  EXPECT_EQ(bytes, 7u + 2 * 0x4Cu + 128u);
  EXPECT_EQ(report.bytesSent, 4u * 13u);
  EXPECT_EQ(report.wrongChecksums + report.notAsked, 0);
}

// A request nobody answers is asked once more, each time waited for its
// limit, and named; every other one is still read, and wrong or unasked
// answers are dropped and counted.
TEST(ModuleReaderTest, FaultsAreNamedOrCountedAndTheRestIsRead) {
  struct Case {
    const char* fault;
    std::function<void(FakeModule&)> arrange;
    int wrongChecksums, notAsked;
  };
  const Case cases[] = {
      {"silent", [](FakeModule& m) { m.silent[Address(0x40, 0x11, 0x00)] = true; }, 0, 0},
      {"checksum", [](FakeModule& m) { m.badChecksum[Address(0x40, 0x11, 0x00)] = true; }, 2, 0},
      {"elsewhere", [](FakeModule& m) { m.elsewhere[Address(0x40, 0x11, 0x00)] = true; }, 0, 2},
      {"another device", [](FakeModule& m) { m.device = 0x11; }, 0, 0},
  };
  const uint64_t limit = ModuleReader::Pacing{}.answerLimit;
  for (const Case& c : cases) {
    FakeModule module;
    c.arrange(module);
    const auto requests = Requests();
    const ReadReport report = ModuleReader(module, 0x10).Run(requests);
    EXPECT_EQ(report.wrongChecksums, c.wrongChecksums) << c.fault;
    EXPECT_EQ(report.notAsked, c.notAsked) << c.fault;
    if (module.device != 0x10) {
      // Nothing answers: three runs asked twice each, and the read gives up.
      EXPECT_TRUE(report.silent);
      EXPECT_EQ(report.requests, 6);
      EXPECT_EQ(report.unanswered.size(), ModuleReader::kSilentRequests);
      continue;
    }
    EXPECT_EQ(report.requests, 5) << c.fault;
    EXPECT_EQ(module.sent[1], module.sent[2]) << c.fault;
    EXPECT_EQ(report.unanswered, std::vector<std::string>{"part 1"}) << c.fault;
    EXPECT_EQ(report.answers.size(), 3u) << c.fault;
    // Each try waited its limit, not longer.
    for (const size_t i : {2u, 3u}) {
      EXPECT_GE(module.sentAt[i] - module.sentAt[i - 1], limit) << c.fault;
      EXPECT_LE(module.sentAt[i] - module.sentAt[i - 1], limit + 2000) << c.fault;
    }
  }
}

// A request lost on its way (or its answer) is answered the second time.
TEST(ModuleReaderTest, ALostRequestIsAskedAgain) {
  FakeModule module;
  module.silent[Address(0x40, 0x12, 0x00)] = true;
  module.onWait = [&module] {
    if (module.sent.size() == 3) module.silent.clear();  // the module is back
  };
  const auto requests = Requests();
  const ReadReport report = ModuleReader(module, 0x10).Run(requests);
  EXPECT_TRUE(report.unanswered.empty());
  EXPECT_EQ(report.requests, 5);
  EXPECT_EQ(report.answers.size(), 4u);
}

TEST(ModuleReaderTest, EscStopsBetweenRequestsAndLateAnswersAreNotTaken) {
  FakeModule module;
  module.escAt = 30000;  // while the first answer is on its way
  const auto requests = Requests();
  const ReadReport report = ModuleReader(module, 0x10).Run(requests);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.requests, 1);
  EXPECT_EQ(report.answers.size(), 1u);

  // An answer still on its way from the stopped read is none of the next.
  module.delay = 500000;
  module.escAt = 60000;
  ModuleReader(module, 0x10).Run(requests);
  module.delay = 20000;
  module.now += 1000000;
  const ReadReport next = ModuleReader(module, 0x10).Run(requests);
  EXPECT_TRUE(next.unanswered.empty());
  EXPECT_EQ(next.notAsked, 0);
}

// A run across the gaps of a block is answered in full when every address
// the module has a value at came.
TEST(ModuleReaderTest, GapsOfARunNeedNoAnswer) {
  FakeModule module;
  module.packet = 11;
  ReadRequest request{"controllers", "controllers", Address(0x40, 0x21, 0x00), 0x1B, {}};
  for (int i = 0; i < request.size; ++i) request.held.push_back(i % 16 < 11);
  module.silent[Address(0x40, 0x21, 0x00)] = true;  // answered by hand: two sources, no gap
  module.pending.push_back({20000, DataSetBytes(0x10, Address(0x40, 0x21, 0x00), Bytes(11, 64))});
  module.pending.push_back({20000, DataSetBytes(0x10, Address(0x40, 0x21, 0x10), Bytes(11, 64))});
  const ReadReport report = ModuleReader(module, 0x10).Run(std::span(&request, 1));
  EXPECT_TRUE(report.unanswered.empty());
  EXPECT_LT(module.now, 100000u);  // no time limit waited
}

// A module that keeps sending the first half of an answer, or anything
// else, never holds a read up past a few time limits.
TEST(ModuleReaderTest, AModuleThatRepeatsItselfCannotHoldTheReadUp) {
  FakeModule module;
  const ReadRequest request{"part 1", "part 1", Address(0x40, 0x11, 0x00), 0x4C, {}};
  module.silent[request.address] = true;
  module.onWait = [&module, &request] {
    module.pending.push_back({module.now, DataSetBytes(0x10, request.address, Bytes(10, 64))});
    module.pending.push_back({module.now, DataSetBytes(0x10, Address(0x40, 0x12, 0x00), {1})});
  };
  const ReadReport report = ModuleReader(module, 0x10).Run(std::span(&request, 1));
  EXPECT_EQ(report.unanswered, std::vector<std::string>{"part 1"});
  EXPECT_LE(module.now, ModuleReader::kLongestAnswer * ModuleReader::Pacing{}.answerLimit + 2000);
}

TEST(ModuleReaderTest, TheDeviceIdOfTheRequestsIsTheOneAskedFor) {
  FakeModule module;
  module.device = 0x11;
  const auto requests = Requests();
  const ReadReport report = ModuleReader(module, 0x11).Run(requests);
  EXPECT_EQ(module.sent[0][2], 0x11);
  EXPECT_TRUE(report.unanswered.empty());
}

}  // namespace
}  // namespace tavlo::midi
