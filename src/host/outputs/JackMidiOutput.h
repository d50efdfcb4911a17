#pragma once

#include <jack/ringbuffer.h>
#include <jack/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/outputs/JackFrameClock.h"
#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// A JACK MIDI output port of our own, written through libjack: each message
// lands at its own frame inside the JACK cycle, at the frame of the time it
// was meant for (frames counted from a fixed origin, JackFrameClock), plus
// a fixed latency. RtMidi's JACK backend puts every
// message at the start of the next cycle instead, up to a period late. The
// latency (one period and a margin of at least ten milliseconds) gives the
// sending thread that margin to hand each message over in time.
class JackMidiOutput final : public MidiOutput {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Opens a client of clientName with one output port, portName, and
  // connects it to the first JACK MIDI input whose name contains
  // destination. The server is never started by us.
  static std::unique_ptr<JackMidiOutput> Open(const std::string& clientName,
                                              const std::string& portName,
                                              const std::string& destination, OutputStatus& status);
  ~JackMidiOutput() override;
  JackMidiOutput(const JackMidiOutput&) = delete;
  JackMidiOutput& operator=(const JackMidiOutput&) = delete;

  // Sends now.
  OutputStatus Send(std::span<const uint8_t> message) override;
  // Sends for the time a message was meant for; called from one thread.
  OutputStatus SendAt(std::span<const uint8_t> message, TimePoint meant);
  OutputStatus Send(std::span<const uint8_t> message, TimePoint meant) override {
    return SendAt(message, meant);
  }
  OutputStatus Finish() override;

 private:
  JackMidiOutput() = default;
  static int Process(uint32_t frames, void* self);
  void Cycle(uint32_t frames);
  void Close();

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* queue_ = nullptr;
  int64_t clockOffset_ = 0;  // JACK's microseconds minus the steady clock's
  uint32_t marginFrames_ = 0;
  std::unique_ptr<JackFrameClock> frameClock_;  // used by JACK's thread only
  bool overflowed_ = false;
};

}  // namespace tavlo::host::outputs
