/*
 * Follows the choice of MIDI outputs from text to device: OutputChoice parses one text,
 * TakeOutputOption and ApplyHostSettings collect choices in an OutputConfig, and
 * AttachOutputDevices wires them to a Machine. The order of calls decides who wins: the command
 * line goes first, the host section fills only what is still unset, and ResolveDefaults comes
 * last. Bad values come back as error texts and leave their setting empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/OutputConfig.h"
#include "host/OutputDevices.h"
#include "host/PortBus.h"

namespace tavlo::host {
namespace {

using outputs::OutputChoice;
using outputs::OutputKind;

// A text and the fields that Parse must give for it. A part that the text leaves out is listed
// with its default: an empty string, 31250 baud, or the target TAVLO for a bare "virtual".
struct SpecCase {
  const char* text;
  OutputKind kind;
  const char* target;
  const char* soundFont;
  int baud;
};

class OutputChoiceTest : public testing::TestWithParam<SpecCase> {};

TEST_P(OutputChoiceTest, ParsesAndWritesBack) {
  std::string error;
  const auto choice = OutputChoice::Parse(GetParam().text, error);
  ASSERT_TRUE(choice) << error;
  EXPECT_EQ(choice->kind, GetParam().kind);
  EXPECT_EQ(choice->target, GetParam().target);
  EXPECT_EQ(choice->soundFont, GetParam().soundFont);
  EXPECT_EQ(choice->baud, GetParam().baud);
  // What Text writes has to parse again and give the same Text. It is compared with itself and not
  // with the input, so a choice may be written back in another spelling than it was read in.
  const auto again = OutputChoice::Parse(choice->Text(), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->Text(), choice->Text());
}

// The first part after the kind means different things: for wav it is the file and the SoundFont
// follows, while synth has no target, so its path is the SoundFont. Only the serial texts can
// change the baud, with the number after the @.
INSTANTIATE_TEST_SUITE_P(
    Texts, OutputChoiceTest,
    testing::Values(
        SpecCase{"none", OutputKind::None, "", "", 31250},
        SpecCase{"log:/tmp/a.log", OutputKind::Log, "/tmp/a.log", "", 31250},
        SpecCase{"synth", OutputKind::Synth, "", "", 31250},
        SpecCase{"synth:/x/gs.sf2", OutputKind::Synth, "", "/x/gs.sf2", 31250},
        SpecCase{"synth:driver=jack", OutputKind::Synth, "", "", 31250},
        SpecCase{"synth:/x/gs.sf2:driver=alsa,device=hw:1,0", OutputKind::Synth, "", "/x/gs.sf2",
                 31250},
        SpecCase{"wav:out.wav", OutputKind::Wav, "out.wav", "", 31250},
        SpecCase{"wav:out.wav:/x/gs.sf2", OutputKind::Wav, "out.wav", "/x/gs.sf2", 31250},
        SpecCase{"wav:out.wav:gain=-6", OutputKind::Wav, "out.wav", "", 31250},
        SpecCase{"synth:/x/gs.sf2:gain=3.5:driver=jack", OutputKind::Synth, "", "/x/gs.sf2", 31250},
        SpecCase{"alsa:UM-ONE", OutputKind::Alsa, "UM-ONE", "", 31250},
        SpecCase{"jack:midi_dump", OutputKind::Jack, "midi_dump", "", 31250},
        SpecCase{"port:Synth input", OutputKind::Port, "Synth input", "", 31250},
        SpecCase{"virtual", OutputKind::Virtual, "TAVLO", "", 31250},
        SpecCase{"virtual:Editor", OutputKind::Virtual, "Editor", "", 31250},
        SpecCase{"serial:/dev/ttyUSB0", OutputKind::Serial, "/dev/ttyUSB0", "", 31250},
        SpecCase{"serial:/dev/ttyS0@38400", OutputKind::Serial, "/dev/ttyS0", "", 38400}));

TEST(OutputChoiceTest, TheAudioDriverComesLastWithADeviceThatMayHoldColonsAndCommas) {
  std::string error;
  // A split at every colon and comma would cut the device into "hw", "1" and "0". Everything after
  // device= is one value, which is why nothing can follow it.
  const auto choice = OutputChoice::Parse("synth:/x/gs.sf2:driver=alsa,device=hw:1,0", error);
  ASSERT_TRUE(choice) << error;
  EXPECT_EQ(choice->audioDriver, "alsa");
  EXPECT_EQ(choice->audioDevice, "hw:1,0");
  EXPECT_EQ(OutputChoice::Parse("synth:driver=jack", error)->audioDriver, "jack");
}

TEST(OutputChoiceTest, GainIsDecibelsInRange) {
  std::string error;
  EXPECT_EQ(OutputChoice::Parse("synth:gain=-6", error)->gainDecibels, -6);
  const auto both = OutputChoice::Parse("wav:a.wav:/x/gs.sf2:gain=2.5", error);
  ASSERT_TRUE(both) << error;
  EXPECT_EQ(both->soundFont, "/x/gs.sf2");
  // 2.5 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(both->gainDecibels, 2.5);
  EXPECT_EQ(both->Text(), "wav:a.wav:/x/gs.sf2:gain=2.5");
  // The same in the [host] section.
  OutputConfig config;
  std::vector<std::string> errors;
  ApplyHostSettings({{"sb", "synth:gain=-12"}}, config, errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_TRUE(config.soundBlaster);
  EXPECT_EQ(config.soundBlaster->gainDecibels, -12);
  // A second gain= would stay in the SoundFont's name, which then reads back
  // as another choice.
  for (const char* text : {"synth:gain=", "synth:gain=13", "synth:gain=-41", "synth:gain=loud",
                           "wav:a.wav:gain=1dB", "synth:/x/gs.sf2:gain=--sb=synth:gain=-0",
                           "wav:a.wav:gain=1:gain=2", "synth:gain=1:gain=2:driver=jack"}) {
    // The error has to mention decibels, so a text refused for some other reason does not pass.
    // The list covers an empty value, numbers out of range on both sides (13 and -41), a word, a
    // number with a unit behind it and a repeated gain=.
    EXPECT_FALSE(OutputChoice::Parse(text, error)) << text;
    EXPECT_NE(error.find("decibels"), std::string::npos) << text;
  }
}

TEST(OutputChoiceErrorTest, BadTextsSayWhy) {
  // Besides unknown kinds and empty parts, this holds a plain number that is still no accepted
  // speed (9600), and "none", which takes nothing after a colon.
  for (const char* text : {"", "bogus", "log:", "wav:", "wav:a.wav:", "alsa:", "virtual:",
                           "serial:", "synth:driver=", "synth:driver=alsa,device=",
                           "serial:/dev/ttyS0@9600", "serial:/dev/ttyS0@fast", "none:x"}) {
    // A fresh string for each text, so a message left by the one before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(OutputChoice::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(OutputConfigTest, CommandLineOverridesTheHostSectionWhichOverridesDefaults) {
  OutputConfig config;
  std::string error;
  // The result says whether the option belongs to the outputs, not whether its value was good: a
  // bad value also returns true, with error filled. False means the option is not an output
  // option, as with --headless.
  EXPECT_TRUE(TakeOutputOption("--mpu=log:cli.log", config, error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(TakeOutputOption("--headless", config, error));
  EXPECT_FALSE(TakeOutputOption("--keys=abc", config, error));
  std::vector<std::string> errors;
  // mpu is already set, so the section's value is passed over without an error. "SB" shows that
  // names match in either case, and volume is no output setting, so it gives the single error.
  ApplyHostSettings(
      {{"mpu", "log:ini.log"}, {"SB", "wav:x.wav"}, {"reset-gap", "80"}, {"volume", "3"}}, config,
      errors);
  EXPECT_EQ(config.mpu->Text(), "log:cli.log");
  EXPECT_EQ(config.soundBlaster->Text(), "wav:x.wav");
  EXPECT_FALSE(config.serial);
  // Only reset-gap was given, as 80; the 20 ms for exclusive messages is the default that Gaps
  // fills in for the unset value.
  EXPECT_EQ(config.Gaps().afterGsReset, std::chrono::milliseconds(80));
  EXPECT_EQ(config.Gaps().afterExclusive, std::chrono::milliseconds(20));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("volume=3"), std::string::npos);

  // serial is the output nobody has set so far. With DefaultOutputs::Absent it becomes an explicit
  // None, so it can be dereferenced from here on.
  ResolveDefaults(config, DefaultOutputs::Absent);
  EXPECT_EQ(config.serial->kind, OutputKind::None);
}

TEST(OutputConfigTest, BadValuesAreReportedAndLeaveTheSettingUnset) {
  OutputConfig config;
  std::string error;
  // Starting with a known kind is not enough: "synthesizer" is refused, not read as synth.
  EXPECT_TRUE(TakeOutputOption("--sb=synthesizer", config, error));
  EXPECT_NE(error.find("--sb"), std::string::npos);
  EXPECT_FALSE(config.soundBlaster);
  EXPECT_TRUE(SetOutputSetting("sysex-gap", "-5", config, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(config.exclusiveGapMilliseconds);
  // An unknown name returns false, while the known sysex-gap with a bad value returned true just
  // above.
  EXPECT_FALSE(SetOutputSetting("volume", "3", config, error));
  // A MIDI keyboard is a port, never a file or the synthesizer.
  EXPECT_TRUE(TakeOutputOption("--midi-in=log:keys.log", config, error));
  EXPECT_NE(error.find("--midi-in"), std::string::npos);
  EXPECT_FALSE(config.midiIn);
  EXPECT_TRUE(TakeOutputOption("--midi-in=jack:keyboard", config, error));
  // error still held the text of the refused call, so a successful call has to clear it.
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(config.midiIn->Text(), "jack:keyboard");
  // So is the module's MIDI OUT; tavlo.ini fills it when the command line
  // did not, and it may name the keyboard's port.
  EXPECT_TRUE(TakeOutputOption("--module-in=synth", config, error));
  EXPECT_NE(error.find("--module-in"), std::string::npos);
  EXPECT_FALSE(config.moduleIn);
  std::vector<std::string> errors;
  ApplyHostSettings({{"module-in", "jack:keyboard"}}, config, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(config.moduleIn->Text(), "jack:keyboard");
  // A value from an earlier section counts as set too: the second call does not replace it and
  // reports nothing.
  ApplyHostSettings({{"module-in", "alsa:other"}}, config, errors);
  EXPECT_EQ(config.moduleIn->Text(), "jack:keyboard");
}

TEST(OutputConfigTest, HardwarePortsAreTheKernelsClientsButMidiThrough) {
  // The number pair at the end is the ALSA client and port. Clients 20 and 24 pass; programs get
  // numbers from 128 up and are refused, as is System at 0. Midi Through has to be excluded as
  // well, though the kernel provides it. A name without such numbers is no hardware port.
  EXPECT_TRUE(IsHardwarePortName("UM-ONE:UM-ONE MIDI 1 20:0"));
  EXPECT_TRUE(IsHardwarePortName("SC-8850:SC-8850 Part A 24:0"));
  EXPECT_FALSE(IsHardwarePortName("Midi Through:Midi Through Port-0 14:0"));
  EXPECT_FALSE(IsHardwarePortName("FLUID Synth (1234):Synth input port (1234:0) 128:0"));
  EXPECT_FALSE(IsHardwarePortName("RtMidi Output Client:TAVLO 130:0"));
  EXPECT_FALSE(IsHardwarePortName("System:Timer 0:0"));
  EXPECT_FALSE(IsHardwarePortName("midi_dump:input"));
}

TEST(OutputConfigTest, ListingNamesEveryKindOfOutput) {
  std::ostringstream out;
  ListOutputs(out);
  for (const char* part : {"alsa:NAME", "jack:NAME", "synth", "serial:DEVICE",
                           "Defaults: --mpu=", "--midi-in=jack:NAME"})
    EXPECT_NE(out.str().find(part), std::string::npos) << part;
}

// The whole path: the configuration wires the MPU model to a log file.
TEST(OutputDevicesTest, DeviceModelsTransmitToTheirConfiguredOutputs) {
  // The process id keeps test runs at the same time from writing to one file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tavlo-devices-" + std::to_string(::getpid()) + ".log"))
                               .string();
  std::ostringstream errors;
  {
    // The machine lives in a block of its own, so it and its outputs are gone before the log is
    // read back below.
    Machine machine(std::make_unique<VirtualClock>(), std::make_unique<HeadlessFrontend>());
    OutputConfig config;
    std::string error;
    TakeOutputOption("--mpu=log:" + path, config, error);
    // The directory does not exist, so this output fails to open. That must cost one error line
    // and the serial device, and leave the MPU output working.
    TakeOutputOption("--serial=log:/nonexistent-dir/serial.log", config, error);
    ResolveDefaults(config, DefaultOutputs::Absent);
    AttachOutputDevices(machine, config, errors);
    PortBus& ports = machine.Ports();
    ports.Out(0xE0D2, 0x3F);  // UART mode
    for (uint8_t b : {0x90, 0x3C, 0x64}) ports.Out(0xE0D0, b);
    // FFh is what the bus returns for a port that no device answers.
    EXPECT_EQ(ports.In(0x32), 0xFF);         // the serial output did not open: no USART
    EXPECT_EQ(ports.In(0x20D2), 0xFF);       // no Sound Blaster
    EXPECT_EQ(ports.In(0x42) & 0x20, 0x20);  // the system port is always there
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "90 3C 64\n");
  const std::string reported = errors.str();
  // One line for the serial output alone: outputs that are absent by default are not reported.
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
  EXPECT_NE(reported.find("--serial=log:/nonexistent-dir/serial.log"), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tavlo::host
