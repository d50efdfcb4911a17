#include "host/outputs/JackMidiOutput.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace tavlo::host::outputs {
namespace {

// What each queued message starts with.
struct QueuedHeader {
  uint64_t microseconds;  // on JACK's clock
  uint32_t length;
  // The header is copied byte by byte: its padding is named so that none is undefined.
  uint32_t unused = 0;
};

// 262144 bytes. With a header padded to 16 bytes, a three-byte message takes 19, so well over
// 13000 of them fit.
constexpr size_t kQueueBytes = 1 << 18;

int64_t SteadyMicroseconds(JackMidiOutput::TimePoint time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<JackMidiOutput> JackMidiOutput::Open(const std::string& clientName,
                                                     const std::string& portName,
                                                     const std::string& destination,
                                                     OutputStatus& status) {
  std::unique_ptr<JackMidiOutput> output(new JackMidiOutput());
  jack_status_t jackStatus{};
  output->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &jackStatus);
  if (!output->client_) {
    status = OutputStatus::Failure("jack:" + destination +
                                   ": no JACK server is running (start one, or use alsa:NAME)");
    return nullptr;
  }
  output->port_ = jack_port_register(output->client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                     JackPortIsOutput, 0);
  output->queue_ = jack_ringbuffer_create(kQueueBytes);
  if (!output->port_ || !output->queue_) {
    status = OutputStatus::Failure("jack:" + destination + ": cannot make a JACK MIDI port");
    return nullptr;
  }
  const uint32_t rate = jack_get_sample_rate(output->client_);
  output->marginFrames_ = std::max(jack_get_buffer_size(output->client_), rate / 100);
  output->frameClock_ = std::make_unique<JackFrameClock>(rate);
  const auto before = std::chrono::steady_clock::now();
  const jack_time_t jackNow = jack_get_time();
  const auto after = std::chrono::steady_clock::now();
  output->clockOffset_ =
      static_cast<int64_t>(jackNow) - SteadyMicroseconds(before + (after - before) / 2);
  jack_set_process_callback(output->client_, &JackMidiOutput::Process, output.get());
  if (jack_activate(output->client_) != 0) {
    status = OutputStatus::Failure("jack:" + destination + ": cannot activate the JACK client");
    return nullptr;
  }
  const char** ports =
      jack_get_ports(output->client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
  std::string found, there;
  for (size_t i = 0; ports && ports[i]; ++i) {
    if (found.empty() && std::strstr(ports[i], destination.c_str())) found = ports[i];
    there += (there.empty() ? "\"" : ", \"") + std::string(ports[i]) + "\"";
  }
  if (ports) jack_free(ports);
  if (found.empty()) {
    status = OutputStatus::Failure("jack:" + destination +
                                   ": no JACK MIDI input named like that; there are " +
                                   (there.empty() ? "none" : there));
    return nullptr;
  }
  if (jack_connect(output->client_, jack_port_name(output->port_), found.c_str()) != 0) {
    status = OutputStatus::Failure("jack:" + destination + ": cannot connect to " + found);
    return nullptr;
  }
  status = OutputStatus::Ok();
  return output;
}

JackMidiOutput::~JackMidiOutput() { Close(); }

// Deactivating first ends the calls to Process, which would otherwise read a freed queue. The
// pointers are cleared so that the destructor does nothing more after Finish.
void JackMidiOutput::Close() {
  if (client_) {
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
  }
  if (queue_) {
    jack_ringbuffer_free(queue_);
    queue_ = nullptr;
  }
}

OutputStatus JackMidiOutput::Send(std::span<const uint8_t> message) {
  return SendAt(message, std::chrono::steady_clock::now());
}

OutputStatus JackMidiOutput::SendAt(std::span<const uint8_t> message, TimePoint meant) {
  if (!client_) return OutputStatus::Failure("the JACK output is closed");
  const QueuedHeader header{static_cast<uint64_t>(SteadyMicroseconds(meant) + clockOffset_),
                            static_cast<uint32_t>(message.size())};
  // A message is queued whole or not at all. The first one that does not fit is reported; those
  // after it are dropped with Ok until one fits again, so a stalled server gives one error and not
  // a flood.
  if (jack_ringbuffer_write_space(queue_) < sizeof header + message.size()) {
    if (overflowed_) return OutputStatus::Ok();
    overflowed_ = true;
    return OutputStatus::Failure("JACK does not take the messages (is its server running?)");
  }
  overflowed_ = false;
  // The header goes in after the bytes are there, so the JACK thread never
  // sees half a message.
  jack_ringbuffer_data_t parts[2];
  // Free space may wrap round the end of the buffer, so it comes in two parts that put treats as
  // one run. If the first part has 10 bytes, header byte 10 goes to the start of the second.
  jack_ringbuffer_get_write_vector(queue_, parts);
  const auto put = [&parts](size_t at, const void* from, size_t length) {
    const auto* bytes = static_cast<const char*>(from);
    for (size_t i = 0; i < length; ++i, ++at) {
      if (at < parts[0].len)
        parts[0].buf[at] = bytes[i];
      else
        parts[1].buf[at - parts[0].len] = bytes[i];
    }
  };
  put(0, &header, sizeof header);
  put(sizeof header, message.data(), message.size());
  // Nothing written above is visible to Cycle until this single advance, which releases header and
  // bytes together.
  jack_ringbuffer_write_advance(queue_, sizeof header + message.size());
  return OutputStatus::Ok();
}

OutputStatus JackMidiOutput::Finish() {
  // Lets the messages still queued go out (two periods), then leaves.
  if (client_) {
    // Covers the latency that Cycle adds: 256 frames and a margin of 480 at 48000 Hz make 15333
    // microseconds.
    const auto period =
        std::chrono::microseconds(1000000ull * (jack_get_buffer_size(client_) + marginFrames_) /
                                  jack_get_sample_rate(client_));
    // Waits at most about ten such periods for the queue to empty, so a server that no longer runs
    // cycles cannot hold up the exit.
    for (int i = 0; i < 100 && jack_ringbuffer_read_space(queue_) > 0; ++i)
      std::this_thread::sleep_for(period / 10);
    std::this_thread::sleep_for(2 * period);
  }
  Close();
  return OutputStatus::Ok();
}

// A result other than 0 would make JACK drop the client.
int JackMidiOutput::Process(uint32_t frames, void* self) {
  static_cast<JackMidiOutput*>(self)->Cycle(frames);
  return 0;
}

// Runs in JACK's thread: takes every queued message whose frame falls in
// this cycle and writes it there; frames never go backwards inside a cycle.
// A message whose frame has passed (a late cycle) goes at the first frame.
void JackMidiOutput::Cycle(uint32_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_midi_clear_buffer(buffer);
  // The cycle's first frame, and the time as read now: JACK's time of the
  // cycle (jack_get_cycle_times) is its estimate, which an xrun upsets.
  const jack_nframes_t cycleStart = jack_last_frame_time(client_);
  frameClock_->Cycle(cycleStart, jack_get_time(), jack_ringbuffer_read_space(queue_) == 0);
  uint32_t lastOffset = 0;
  QueuedHeader header{};
  while (jack_ringbuffer_peek(queue_, reinterpret_cast<char*>(&header), sizeof header) ==
         sizeof header) {
    const jack_nframes_t target =
        frameClock_->FrameAt(header.microseconds) + frames + marginFrames_;
    const auto ahead = static_cast<int32_t>(target - cycleStart);
    if (ahead >= static_cast<int32_t>(frames)) break;
    const uint32_t offset =
        std::max<uint32_t>(lastOffset, ahead < 0 ? 0 : static_cast<uint32_t>(ahead));
    jack_ringbuffer_read_advance(queue_, sizeof header);
    jack_midi_data_t* slot = jack_midi_event_reserve(buffer, offset, header.length);
    if (slot) {
      jack_ringbuffer_read(queue_, reinterpret_cast<char*>(slot), header.length);
      lastOffset = offset;
    } else {
      // The cycle's buffer is full: the message is lost rather than late.
      jack_ringbuffer_read_advance(queue_, header.length);
    }
  }
}

}  // namespace tavlo::host::outputs
