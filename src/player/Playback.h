#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "host/GsMemoryArea.h"
#include "host/PlayerChanges.h"
#include "host/PlayerMailbox.h"
#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"
#include "host/PlayerState.h"
#include "host/outputs/MessageAssembler.h"
#include "player/ChannelState.h"
#include "player/LockFilter.h"
#include "player/ModuleState.h"
#include "player/PlayerTables.h"
#include "player/PortOutput.h"
#include "player/Song.h"
#include "player/SongClock.h"

namespace tavlo::player {

// The player's one thread: it sends every song event at its own time on the
// monotonic clock (the song's start plus the event's time through the tempo
// map, so no error adds up), loops at the song's end, and between events
// answers the service calls posted in the segment. Bar, tempo, volume and
// the pause go into the segment as they change.
class Playback {
 public:
  static constexpr uint16_t kVersionWord = host::PlayerProtocol::Version::kPlayer;
  // The shortest loop, so a song of no length does not repeat at once.
  static constexpr std::chrono::microseconds kShortestLoop{1000000};

  Playback(const Song& song, const host::PlayerSegment& segment,
           std::array<std::unique_ptr<PortOutput>, 2> outputs);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void Start();
  // Ends the thread, silences every port (all notes off) and closes the
  // outputs.
  void Stop();

  // One service call; the thread calls it for each request (tests too).
  host::PlayerMailbox::Answer Serve(const host::PlayerMailbox::Request& request);
  // Sends the whole messages handed over through 29h; the thread calls it
  // after each answer, so they go out between two song messages.
  void SendHandedOver(Clock::time_point now);
  // Plays what is due at now and returns when the next thing is due: an
  // event, or the start of a bar or a tempo.
  Clock::time_point PlayDue(Clock::time_point now);
  // Starts the song at a time (Start uses now).
  void Begin(Clock::time_point start);

  // Moves the song to the start of a bar (held to the song's bars): the
  // sounding notes end, then a setup burst brings the module to the state
  // the song has there (a GS reset, the GS values, programs, controllers,
  // bend, the drum maps), paced a millisecond apart after the reset's
  // 50 ms, and the song goes on from the bar after it.
  void Seek(int bar, Clock::time_point now);
  int Bar(Clock::time_point now) const;
  int Tempo(Clock::time_point now) const;
  int Volume() const { return percent_; }
  bool Paused() const { return paused_; }
  // What the module of port 0 or 1 holds by what the player sent it.
  const ModuleState& Module(int port) const { return module_[static_cast<size_t>(port)]; }

 private:
  void Run();
  // Answers a call that waits, if any.
  void ServeWaiting();
  void Play(const SongEvent& event, Clock::time_point meant);
  void Send(int port, std::span<const uint8_t> message, Clock::time_point meant);
  // Takes note of a message that goes to a port's module.
  void Follow(int port, std::span<const uint8_t> message);
  // Takes an exclusive the locks let through into the port's module and the
  // tables; after a reset, also the values held against the song (into
  // channels: the player's, or a seek's), which it returns to go out after it.
  std::vector<Message> FollowExclusive(int port, std::span<const uint8_t> message,
                                       ChannelState& channels);
  void SendAll(int port, const std::vector<Message>& messages, Clock::time_point meant);
  void Pause(Clock::time_point now);
  void Continue(Clock::time_point now);
  void SetVolume(int percent, Clock::time_point now);
  void SendThrough(std::span<const uint8_t> bytes);
  // The bar of the song's end (its last bar that holds anything).
  int LastBar() const;
  void TakeWrittenBack();
  Clock::time_point PlayEvents(Clock::time_point now);
  // Writes bar, tempo, volume and the pause into the segment when they changed.
  void PublishState(Clock::time_point now);
  Clock::time_point NextStateChange(Clock::time_point now) const;
  uint32_t TickAt(Clock::time_point now) const;
  Clock::time_point Due(size_t index) const { return loopStart_ + eventTimes_[index]; }

  const Song& song_;
  SongClock clock_;
  const host::PlayerSegment& segment_;
  host::PlayerMailbox mailbox_;
  PlayerTables tables_;
  host::PlayerState songState_;
  host::PlayerState::Values published_;
  // Raised once for each pass that changed what the editor's monitor shows.
  host::PlayerChanges changes_;
  bool tablesChanged_ = false;
  std::array<std::unique_ptr<PortOutput>, 2> outputs_;
  std::array<ChannelState, 2> state_;
  host::GsMemoryArea gsArea_;
  std::array<ModuleState, 2> module_;
  LockFilter locks_;
  // Exclusive messages split over several events, and the bytes handed
  // over through service 29h, become whole messages here.
  std::array<host::outputs::MessageAssembler, 2> songExclusive_;
  host::outputs::MessageAssembler sendThrough_;
  std::vector<Message> throughQueue_;
  std::vector<std::chrono::microseconds> eventTimes_;
  std::chrono::microseconds loopLength_;
  Clock::time_point loopStart_{};
  Clock::time_point pausedAt_{};
  size_t next_ = 0;
  int percent_ = 100;
  bool paused_ = false;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tavlo::player
