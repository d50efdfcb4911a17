/*
 * Runs ReconnectingOutput against a fake port whose identity text the tests change to make it
 * vanish, return or be replaced. The output notices such changes on its own, without a send, so
 * the tests poll with Eventually for the state they need before going on. What happened is then
 * read from the port's counters, the shared OutputState and the reports passed to the callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "host/outputs/ReconnectingOutput.h"

namespace tavlo::host::outputs {
namespace {

using namespace std::chrono_literals;

// A port that the test takes away and makes again; each output opened on it
// records what it was sent, and fails once the port it was opened on is gone.
struct FakePort {
  std::mutex mutex;
  // No value means the port is absent. A different text means a port that was made again.
  std::optional<std::string> identity = "port#1";
  std::vector<std::vector<uint8_t>> received;
  int opened = 0;

  void Set(std::optional<std::string> now) {
    std::lock_guard lock(mutex);
    identity = std::move(now);
  }
  size_t Received() {
    std::lock_guard lock(mutex);
    return received.size();
  }
};

class FakeOutput final : public MidiOutput {
 public:
  FakeOutput(FakePort& port, std::string identity) : port_(port), identity_(std::move(identity)) {}
  OutputStatus Send(std::span<const uint8_t> message) override {
    std::lock_guard lock(port_.mutex);
    // An absent port compares unequal to any text, so it fails here too. An output opened on
    // "port#1" also fails once the port is "port#2".
    if (port_.identity != identity_) return OutputStatus::Failure("device gone");
    port_.received.emplace_back(message.begin(), message.end());
    return OutputStatus::Ok();
  }

 private:
  FakePort& port_;
  std::string identity_;
};

template <typename Condition>
bool Eventually(Condition condition) {
  // Gives up after 500 tries of 10 ms, about five seconds, and returns as soon as the condition
  // holds.
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct Rig {
  FakePort port;
  std::shared_ptr<OutputState> state = std::make_shared<OutputState>("JACK monitor");
  std::mutex reportMutex;
  std::vector<std::string> reports;
  // Declared last so that it is destroyed first: its callbacks use the port, the report mutex and
  // the reports above.
  std::unique_ptr<ReconnectingOutput> output;

  Rig() {
    // Used for the first opening as well as for later ones, so opened is already 1 when a test
    // starts.
    auto open = [this](OutputStatus& status) -> std::unique_ptr<MidiOutput> {
      std::lock_guard lock(port.mutex);
      if (!port.identity) {
        status = OutputStatus::Failure("no port");
        return nullptr;
      }
      ++port.opened;
      return std::make_unique<FakeOutput>(port, *port.identity);
    };
    OutputStatus status = OutputStatus::Ok();
    auto first = open(status);
    output = std::make_unique<ReconnectingOutput>(
        std::move(first),
        [this] {
          std::lock_guard lock(port.mutex);
          return port.identity;
        },
        open, state,
        [this](std::string_view message) {
          std::lock_guard lock(reportMutex);
          reports.emplace_back(message);
        },
        5ms);
  }
  void Send() {
    const uint8_t note[] = {0x90, 0x3C, 0x64};
    // Expects Ok even while the port is lost: a dropped message is not an error to the sender.
    EXPECT_TRUE(output->Send(note).IsOk());
  }
  std::vector<std::string> Reports() {
    std::lock_guard lock(reportMutex);
    return reports;
  }
};

TEST(ReconnectingOutputTest, DropsAndCountsWhileThePortIsGoneAndReachesItWhenItReturns) {
  Rig rig;
  rig.Send();
  EXPECT_EQ(rig.port.Received(), 1u);

  rig.port.Set(std::nullopt);
  // All 1000 sends must fall within the loss, or the exact drop count below would not hold.
  ASSERT_TRUE(Eventually([&] { return rig.state->Lost(); }));
  for (int i = 0; i < 1000; ++i) rig.Send();  // dropped, not queued
  EXPECT_EQ(rig.state->Dropped(), 1000u);
  EXPECT_EQ(rig.state->Shown(), "JACK monitor (lost, 1000 dropped)");

  rig.port.Set("port#2");
  // A send made before the new port is in use would be dropped instead of received.
  ASSERT_TRUE(Eventually([&] { return !rig.state->Lost(); }));
  rig.Send();
  EXPECT_EQ(rig.port.Received(), 2u);  // the one before and the one after
  EXPECT_EQ(rig.port.opened, 2);
  const auto reports = rig.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("lost (the port has gone)"), std::string::npos);
  EXPECT_EQ(reports[1], "back; 1000 messages dropped meanwhile");
}

TEST(ReconnectingOutputTest, APortMadeAgainUnderTheSameNameBetweenTwoLooksIsReconnected) {
  Rig rig;
  // The identity goes straight from "port#1" to "port#2", so a check for mere presence would see
  // no change.
  rig.port.Set("port#2");  // gone and back before the watcher looked
  ASSERT_TRUE(Eventually([&] { return rig.port.opened == 2; }));
  // The count goes up inside the open callback, before its result can be put to use, so the state
  // has to be awaited as well.
  ASSERT_TRUE(Eventually([&] { return !rig.state->Lost(); }));
  rig.Send();
  EXPECT_EQ(rig.port.Received(), 1u);
}

TEST(ReconnectingOutputTest, AFailingSendMarksThePortLostAtOnce) {
  Rig rig;
  {
    // The device stops taking bytes, though its name is still listed.
    std::lock_guard lock(rig.port.mutex);
    rig.port.identity = "port#1-stale";
  }
  rig.Send();
  // Either outcome is right: the port is still lost, or it has already been opened again under the
  // changed identity.
  EXPECT_TRUE(rig.state->Lost() || rig.port.opened == 2);
  EXPECT_EQ(rig.port.Received(), 0u);
}

}  // namespace
}  // namespace tavlo::host::outputs
