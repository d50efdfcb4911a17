#include <gtest/gtest.h>

#include "host/outputs/RtMidiOutput.h"

// RtMidi's JACK backend keeps its ring buffers when no JACK server runs;
// the sanitizer builds of this test program must not fail over that.
extern "C" const char* __lsan_default_suppressions() { return "leak:jack_ringbuffer_create\n"; }

namespace tavlo::host::outputs {
namespace {

// Whether or not the host has a MIDI system, RtMidi's failures come back as
// values.
TEST(RtMidiOutputTest, PortThatIsNotThereIsAnErrorValue) {
  for (MidiApi api : {MidiApi::Alsa, MidiApi::Jack, MidiApi::Default}) {
    OutputStatus status = OutputStatus::Ok();
    EXPECT_EQ(RtMidiOutput::OpenPort(api, "no port has this name 7f3a", status), nullptr);
    EXPECT_FALSE(status.IsOk());
    EXPECT_FALSE(status.Message().empty());
  }
}

// A warning while opening is RtMidi's chatter; while sending, the message
// is lost, and the send must say so.
TEST(RtMidiOutputTest, WarningsFailOnlyASend) {
  RtMidiErrors errors;
  errors.Keep(true, "MidiOutAlsa::openPort: a valid connection already exists!");
  EXPECT_TRUE(errors.text.empty());
  errors.sending = true;
  errors.Keep(true, "MidiOutAlsa::sendMessage: error sending MIDI message to port.");
  errors.Keep(false, "later");
  EXPECT_EQ(errors.text, "MidiOutAlsa::sendMessage: error sending MIDI message to port.");
}

}  // namespace
}  // namespace tavlo::host::outputs
