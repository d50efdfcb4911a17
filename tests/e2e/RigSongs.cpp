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
  Tie(folder + "/tie.rcp", tavlo::player::RcpLayout::Rcp);
  Tie(folder + "/tie.g36", tavlo::player::RcpLayout::G36);
  return 0;
}
