// Writes the songs of the editor-beside-kebri JACK rig into a folder:
//   first.mid    "First Song": part 2's volume at 110, part 3's at 3, notes on
//                channel 4 every quarter, 30 bars (no loop during a run)
//   second.mid   "Second Song", the same notes; second.gsd beside it sets
//                part 1's bend range to 9
//   tie.rcp, tie.g36   a note tied to the next one of the same key: one
//                note from 0 to 720 ms (10 ms a tick)
//   setup.mid    "Setup Song": its own setup (part 2's volume at 110, a
//                reverb macro, a program) before 32 notes on channel 4, an
//                eighth apart, 120 bpm for 16 then 160 bpm, and a pan on
//                channel 4 after the first note
//   gs.mid       "GS Song": bars of a second; at 1 s Room 1, chorus 5,
//                part 1's cutoff 32, part 2's level 48, master volume 96 and
//                note 38's drum level 20, all by exclusive
//   seek.mid     "Seek Song": bars of a second; programs, controllers, a
//                bend and exclusives change in bars 1, 3, 5 and 7 (a new
//                kit in 5), a note in bar 9, 12 bars
//   lock.mid     "Lock Song": channel 3's volume and part 3's level by
//                controller and by exclusive at 2 s, again at 4 s
#include <fstream>
#include <string>

#include "files/GsdFile.h"
#include "midi/MessageText.h"
#include "params/ModelSetUp.h"
#include "player/RcpBytes.h"
#include "player/SongBytes.h"

using namespace tavlo::player::testing;

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes Song(const std::string& title) {
  std::vector<TimedEvent> events{{0, Name(title)}, {0, {0xB1, 0x07, 110}}, {0, {0xB2, 0x07, 3}}};
  for (int beat = 0; beat < 120; ++beat) {
    events.push_back({beat == 0 ? 0u : 240u, {0x93, 0x30, 0x64}});
    events.push_back({240, {0x83, 0x30, 0x00}});
  }
  return SongFile(0, 480, {Track(events)});
}

Bytes SetupSong() {
  std::vector<TimedEvent> conductor{
      {0, Name("Setup Song")}, {0, Tempo(500000)}, {16 * 240, Tempo(375000)}};
  std::vector<TimedEvent> events{
      {0, {0xB1, 0x07, 110}},
      {0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x05, 0x0A, 0xF7}},
      {0, {0xC3, 0x10}}};
  for (int note = 0; note < 32; ++note) {
    events.push_back({note == 0 ? 0u : 120u, {0x93, static_cast<uint8_t>(0x30 + note), 0x64}});
    if (note == 0) events.push_back({60, {0xB3, 0x0A, 0x20}});
    events.push_back({note == 0 ? 60u : 120u, {0x83, static_cast<uint8_t>(0x30 + note), 0x00}});
  }
  return SongFile(1, 480, {Track(conductor), Track(events)});
}

Bytes DataSet(int a1, int a2, int a3, std::initializer_list<uint8_t> data) {
  Bytes message{0xF0,
                0x41,
                0x10,
                0x42,
                0x12,
                static_cast<uint8_t>(a1),
                static_cast<uint8_t>(a2),
                static_cast<uint8_t>(a3)};
  int sum = a1 + a2 + a3;
  for (uint8_t b : data) {
    message.push_back(b);
    sum += b;
  }
  message.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
  message.push_back(0xF7);
  return Exclusive(message);
}

Bytes GsSong() {
  return SongFile(0, 480,
                  {Track({{0, Name("GS Song")},
                          {0, Tempo(250000)},
                          {0, {0x90, 0x3C, 0x64}},
                          {1920, DataSet(0x40, 0x01, 0x30, {0x00})},
                          {0, DataSet(0x40, 0x01, 0x38, {0x04})},
                          {0, DataSet(0x40, 0x11, 0x32, {32})},
                          {0, DataSet(0x40, 0x12, 0x19, {48})},
                          {0, DataSet(0x40, 0x00, 0x04, {96})},
                          {0, DataSet(0x41, 0x02, 38, {20})},
                          {1920 * 30, {0x80, 0x3C, 0x00}}})});
}

Bytes SeekSong() {
  return SongFile(0, 480,
                  {Track({{0, Name("Seek Song")},
                          {0, Tempo(250000)},
                          {0, {0xC0, 0x05}},
                          {0, {0xB0, 0x07, 0x64}},
                          {0, DataSet(0x40, 0x01, 0x30, {0x02})},
                          {3840, {0xB1, 0x00, 0x08}},
                          {0, {0xC1, 0x09}},
                          {0, {0xB1, 0x0A, 0x14}},
                          {0, {0xE0, 0x00, 0x50}},
                          {0, DataSet(0x40, 0x11, 0x32, {30})},
                          {3840, DataSet(0x41, 0x02, 38, {20})},
                          {0, {0xC9, 0x10}},
                          {0, DataSet(0x41, 0x02, 40, {30})},
                          {3840, DataSet(0x40, 0x00, 0x04, {90})},
                          {0, {0xB0, 0x07, 0x46}},
                          {3840, {0x91, 0x40, 0x64}},
                          {5760, {0x81, 0x40, 0x00}}})});
}

Bytes LockSong() {
  return SongFile(0, 480,
                  {Track({{0, Name("Lock Song")},
                          {0, Tempo(250000)},
                          {0, {0xB2, 0x07, 0x64}},
                          {0, {0x90, 0x3C, 0x64}},
                          {3840, {0xB2, 0x07, 0x70}},
                          {0, DataSet(0x40, 0x13, 0x19, {0x30})},
                          {0, DataSet(0x40, 0x13, 0x19, {0x31, 0x40, 0x41, 0x1E})},
                          {0, {0xB0, 0x07, 0x55}},
                          {3840, {0xB2, 0x07, 0x71}},
                          {1920 * 30, {0x80, 0x3C, 0x00}}})});
}

void Tie(const std::string& path, tavlo::player::RcpLayout layout) {
  RcpTrack track;
  track.channel = 0x04;  // channel 5
  track.events = {Note(0x3C, 24, 48, 0x64), Note(0x3C, 76, 48, 0x64)};
  const RcpBytes song = RcpFile(layout, {}, {track});
  Save(path, song);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  const std::string folder = argv[1];
  Save(folder + "/first.mid", Song("First Song"));
  Save(folder + "/second.mid", Song("Second Song"));
  tavlo::params::ParameterModel model;
  tavlo::midi::MessageTemplates templates;
  tavlo::params::InitParameterModel(model, templates);
  model.Value(tavlo::params::Row::BendRange, 1) = 9;
  std::string gsd = tavlo::files::NewGsdFile(model);
  tavlo::files::WriteGsdFields(model, gsd);
  Save(folder + "/second.gsd", std::vector<uint8_t>(gsd.begin(), gsd.end()));
  Save(folder + "/setup.mid", SetupSong());
  Save(folder + "/gs.mid", GsSong());
  Save(folder + "/seek.mid", SeekSong());
  Save(folder + "/lock.mid", LockSong());
  Tie(folder + "/tie.rcp", tavlo::player::RcpLayout::Rcp);
  Tie(folder + "/tie.g36", tavlo::player::RcpLayout::G36);
  return 0;
}
