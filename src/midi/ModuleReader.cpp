#include "midi/ModuleReader.h"

#include <algorithm>

#include "gs/Exclusive.h"

namespace tavlo::midi {

std::vector<uint8_t> ModuleReader::RequestMessage(uint8_t deviceId, uint32_t address, int size) {
  return gs::DataRequest(gs::Model::Gs, address, static_cast<uint32_t>(size), deviceId);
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
    const gs::Exclusive answer = gs::ParseExclusive(message, deviceId_);
    if (answer.status == gs::Exclusive::Status::NotForTheModule || answer.model != gs::Model::Gs ||
        answer.command != gs::Command::DataSet || answer.device != deviceId_)
      continue;
    if (answer.status != gs::Exclusive::Status::Valid) {
      ++report.wrongChecksums;
      continue;
    }
    const size_t count = answer.data.size();
    if (answer.address < request.address ||
        answer.address + count > request.address + static_cast<uint32_t>(request.size)) {
      ++report.notAsked;
      continue;
    }
    std::fill_n(received.begin() + (answer.address - request.address), count, true);
    report.answers.push_back({answer.address, {answer.data.begin(), answer.data.end()}});
  }
  return std::all_of(received.begin(), received.end(), [](bool got) { return got; });
}

bool ModuleReader::Ask(const ReadRequest& request, std::vector<bool>& received, ReadReport& report,
                       bool& stop) {
  const auto message = RequestMessage(deviceId_, request.address, request.size);
  lastRequest_ = link_.Microseconds();
  link_.SendRequest(message);
  link_.ShowProgress(request.progress);
  report.bytesSent += message.size();
  ++report.requests;

  size_t gotSoFar = static_cast<size_t>(std::count(received.begin(), received.end(), true));
  const uint64_t sent = link_.Microseconds();
  uint64_t deadline = sent + pacing_.answerLimit;
  for (;;) {
    if (TakeAnswers(request, received, report)) return true;
    // Each packet that brings more of the answer gives the rest its time
    // again, up to a limit: a module that repeats itself cannot hold the
    // read up for long.
    if (const auto got = static_cast<size_t>(std::count(received.begin(), received.end(), true));
        got > gotSoFar) {
      gotSoFar = got;
      deadline = std::min(link_.Microseconds() + pacing_.answerLimit,
                          sent + kLongestAnswer * pacing_.answerLimit);
    }
    if (link_.Microseconds() >= deadline) return false;
    if (link_.StopKey()) stop = true;
    link_.Wait(std::min(pacing_.pollStep, deadline - link_.Microseconds()));
  }
}

ReadReport ModuleReader::Run(std::span<const ReadRequest> requests) {
  ReadReport report;
  const uint64_t start = link_.Microseconds();
  bool stop = false;
  std::vector<uint8_t> stale;
  while (link_.PopAnswer(stale)) {
  }  // late answers of an earlier read are no answers of this one
  for (size_t i = 0; i < requests.size(); ++i) {
    const ReadRequest& request = requests[i];
    // An address the module has no value at counts as received from the start.
    std::vector<bool> received(static_cast<size_t>(request.size), false);
    if (request.held.size() == received.size())
      for (size_t b = 0; b < received.size(); ++b) received[b] = !request.held[b];
    bool complete = false;
    // A request (or its answer) lost on the way is asked once more, keeping
    // what came of the first answer.
    for (int attempt = 0; attempt < kAttempts && !complete; ++attempt) {
      if (report.requests > 0) WaitUntil(lastRequest_ + pacing_.requestGap, stop);
      if (stop || link_.StopKey()) {
        report.stopped = true;
        break;
      }
      complete = Ask(request, received, report, stop);
    }
    if (report.stopped) break;
    if (!complete) report.unanswered.push_back(request.name);
    if (report.answers.empty() && report.unanswered.size() >= kSilentRequests &&
        i + 1 < requests.size()) {
      report.silent = true;
      break;
    }
  }
  report.microseconds = link_.Microseconds() - start;
  return report;
}

}  // namespace tavlo::midi
