#include "midi/ModuleReader.h"

#include <algorithm>

#include "midi/MessageText.h"

namespace tavlo::midi {

namespace {

constexpr uint8_t kRoland = 0x41, kGsModel = 0x42, kDataRequest = 0x11, kDataSet = 0x12;
// F0 41 dev 42 12, three address bytes, the data, the checksum and F7.
constexpr size_t kDataSetFrame = 10;

std::array<uint8_t, 3> AddressBytes(uint32_t address) {
  return {static_cast<uint8_t>(address >> 14 & 0x7F), static_cast<uint8_t>(address >> 7 & 0x7F),
          static_cast<uint8_t>(address & 0x7F)};
}

}  // namespace

std::vector<uint8_t> ModuleReader::RequestMessage(uint8_t deviceId, uint32_t address, int size) {
  const std::array<uint8_t, 5> head = {0xF0, kRoland, deviceId, kGsModel, kDataRequest};
  const auto sizeBytes = AddressBytes(static_cast<uint32_t>(size));
  std::vector<uint8_t> message(head.begin(), head.end());
  int sum = 0;
  for (const auto bytes : {AddressBytes(address), sizeBytes})
    for (const uint8_t b : bytes) {
      message.push_back(b);
      sum += b;
    }
  message.push_back(static_cast<uint8_t>(ExclusiveChecksum(sum)));
  message.push_back(0xF7);
  return message;
}

void ModuleReader::WaitUntil(uint64_t time, bool& stop) {
  while (link_.Microseconds() < time) {
    if (link_.StopKey()) stop = true;
    link_.Wait(std::min(pacing_.pollStep, time - link_.Microseconds()));
  }
}

bool ModuleReader::TakeAnswers(const ReadRequest& request, std::vector<bool>& received,
                               ReadReport& report) {
  std::vector<uint8_t> message;
  while (link_.PopAnswer(message)) {
    report.bytesReceived += message.size();
    // Only the GS data sets of this module; anything else it may send (what
    // it echoes, another device's answer) is no answer of a read.
    if (message.size() < kDataSetFrame + 1 || message[1] != kRoland || message[2] != deviceId_ ||
        message[3] != kGsModel || message[4] != kDataSet)
      continue;
    int sum = 0;
    for (size_t i = 5; i + 1 < message.size(); ++i) sum += message[i];  // with the checksum
    if ((sum & 0x7F) != 0) {
      ++report.wrongChecksums;
      continue;
    }
    const uint32_t address = static_cast<uint32_t>(message[5]) << 14 |
                             static_cast<uint32_t>(message[6]) << 7 | message[7];
    const size_t count = message.size() - kDataSetFrame;
    if (address < request.address ||
        address + count > request.address + static_cast<uint32_t>(request.size)) {
      ++report.notAsked;
      continue;
    }
    std::fill_n(received.begin() + (address - request.address), count, true);
    report.answers.push_back({address, {message.begin() + 8, message.end() - 2}});
  }
  return std::all_of(received.begin(), received.end(), [](bool got) { return got; });
}

ReadReport ModuleReader::Run(std::span<const ReadRequest> requests) {
  ReadReport report;
  const uint64_t start = link_.Microseconds();
  uint64_t lastRequest = 0;
  bool stop = false;
  std::vector<uint8_t> stale;
  while (link_.PopAnswer(stale)) {
  }  // late answers of an earlier read are no answers of this one
  for (size_t i = 0; i < requests.size(); ++i) {
    const ReadRequest& request = requests[i];
    if (i > 0) WaitUntil(lastRequest + pacing_.requestGap, stop);
    if (stop || link_.StopKey()) {
      report.stopped = true;
      break;
    }
    const auto message = RequestMessage(deviceId_, request.address, request.size);
    lastRequest = link_.Microseconds();
    link_.SendRequest(message);
    link_.ShowProgress(request.progress);
    report.bytesSent += message.size();
    ++report.requests;

    // An address the module has no value at counts as received from the start.
    std::vector<bool> received(static_cast<size_t>(request.size), false);
    if (request.held.size() == received.size())
      for (size_t b = 0; b < received.size(); ++b) received[b] = !request.held[b];
    size_t answersSeen = report.answers.size();
    uint64_t deadline = link_.Microseconds() + pacing_.answerLimit;
    bool complete = false;
    for (;;) {
      complete = TakeAnswers(request, received, report);
      if (complete) break;
      // Each packet that comes gives the rest of the answer its time again.
      if (report.answers.size() > answersSeen) {
        answersSeen = report.answers.size();
        deadline = link_.Microseconds() + pacing_.answerLimit;
      }
      if (link_.Microseconds() >= deadline) break;
      if (link_.StopKey()) stop = true;
      link_.Wait(std::min(pacing_.pollStep, deadline - link_.Microseconds()));
    }
    if (!complete) report.unanswered.push_back(request.name);
  }
  report.microseconds = link_.Microseconds() - start;
  return report;
}

}  // namespace tavlo::midi
