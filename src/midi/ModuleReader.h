#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::midi {

// One data request of a read: a run of addresses the module answers in one
// go (at most kLargestRequest bytes), with the name the messages give it.
struct ReadRequest {
  std::string name;      // "part 5": what a message names when it got no answer
  std::string progress;  // "part 5 of 16": what row 25 shows while it runs
  uint32_t address = 0;  // three 7-bit bytes read as one number
  int size = 0;
  // One flag per address of the run: whether the module has a value there
  // (a run may span the gaps between a block's fields, which no answer
  // fills). Empty: every address.
  std::vector<bool> held;
};

// What the reader needs of the program around it.
class ModuleLink {
 public:
  virtual ~ModuleLink() = default;
  // A whole data request, through the one send path (and so through the
  // player when one runs, with the output's pauses).
  virtual void SendRequest(std::span<const uint8_t> message) = 0;
  // The next exclusive message the module sent, false when none waits.
  virtual bool PopAnswer(std::vector<uint8_t>& message) = 0;
  virtual uint64_t Microseconds() = 0;
  // Lets time pass; an answer coming in may end the wait early.
  virtual void Wait(uint64_t microseconds) = 0;
  // ESC was pressed (other keys are passed over while a read runs).
  virtual bool StopKey() = 0;
  virtual void ShowProgress(std::string_view request) = 0;
};

// One data set the module answered with, taken whole.
struct ModuleAnswer {
  uint32_t address = 0;
  std::vector<uint8_t> data;
};

// How a read went.
struct ReadReport {
  std::vector<ModuleAnswer> answers;  // in the order they came
  // Requests the module did not answer in full in time, by name, in order.
  std::vector<std::string> unanswered;
  int requests = 0;        // sent, a request asked again counted again
  int wrongChecksums = 0;  // answers dropped for their checksum
  int notAsked = 0;        // answers dropped for an address not asked for
  bool stopped = false;    // ESC ended it before the last request
  // The first requests all went unanswered: nothing answers, and the rest
  // were not asked.
  bool silent = false;
  uint64_t bytesSent = 0, bytesReceived = 0, microseconds = 0;
};

// Reads the module's memory back: one data request after the other, each
// waited for until it is answered in full or its time runs out (then asked
// once more), at a pace a module keeps up with. Answers are checked (model, device, command,
// checksum, an address inside the request waited for) and kept whole; the
// rest is dropped and counted. ESC stops the read between requests.
class ModuleReader {
 public:
  static constexpr int kLargestRequest = 128;  // bytes a module answers in one data set
  // The longest a request is waited for, in time limits of one answer.
  static constexpr uint64_t kLongestAnswer = 4;
  // This many requests in a row with no answer at all from the start, and
  // a read gives up: nothing is there to answer.
  static constexpr size_t kSilentRequests = 3;
  // Times a request is sent before its run counts as unanswered.
  static constexpr int kAttempts = 2;
  struct Pacing {
    uint64_t requestGap = 40000;    // microseconds from one request to the next, at least
    uint64_t answerLimit = 400000;  // to wait for an answer, from the request or its last packet
    uint64_t pollStep = 1000;       // between two looks at the input and the keys
  };

  ModuleReader(ModuleLink& link, uint8_t deviceId) : ModuleReader(link, deviceId, Pacing{}) {}
  ModuleReader(ModuleLink& link, uint8_t deviceId, Pacing pacing)
      : link_(link), deviceId_(deviceId), pacing_(pacing) {}

  ReadReport Run(std::span<const ReadRequest> requests);

  // The data request (11h) for a run of addresses.
  static std::vector<uint8_t> RequestMessage(uint8_t deviceId, uint32_t address, int size);

 private:
  // Takes what came in for the request; true when it is answered in full.
  bool TakeAnswers(const ReadRequest& request, std::vector<bool>& received, ReadReport& report);
  // Sends the request once and waits for the rest of its answer; true when
  // it is answered in full. ESC meanwhile sets stop.
  bool Ask(const ReadRequest& request, std::vector<bool>& received, ReadReport& report, bool& stop);
  void WaitUntil(uint64_t time, bool& stop);

  ModuleLink& link_;
  uint8_t deviceId_;
  Pacing pacing_;
  uint64_t lastRequest_ = 0;
};

}  // namespace tavlo::midi
