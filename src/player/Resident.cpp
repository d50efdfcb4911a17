#include "player/Resident.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "host/PlayerMailbox.h"
#include "host/PlayerSegment.h"
#include "host/TextEncoding.h"
#include "player/Playback.h"
#include "player/PlayerTables.h"
#include "player/SongReader.h"

namespace tavlo::player {
namespace {

using host::PlayerMailbox;
using host::PlayerSegment;
using host::ProcessIdentity;

// Ends a player process and waits until it is gone: SIGTERM lets it end
// cleanly (notes off, segment removed); one that does not within the limit
// is killed and its segment removed here.
bool EndPlayer(const ProcessIdentity& owner, const std::string& name) {
  if (::kill(owner.pid, SIGTERM) != 0) return true;
  const auto gone = [&] { return ProcessIdentity::Of(owner.pid) != owner; };
  for (int i = 0; i < 500 && !gone(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!gone()) {
    ::kill(owner.pid, SIGKILL);
    for (int i = 0; i < 100 && !gone(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PlayerSegment::Remove(name);
  }
  return gone();
}

// Makes this process's segment, replacing a running player or the segment
// a dead one left.
std::unique_ptr<PlayerSegment> TakeOverSegment(const std::string& name, std::string& error) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (auto old = PlayerSegment::OpenExisting(name)) {
      const ProcessIdentity owner = old->Owner();
      if (old->OwnerAlive() && owner.pid != ::getpid()) {
        old.reset();
        if (!EndPlayer(owner, name)) {
          error = "the running player (process " + std::to_string(owner.pid) + ") does not end";
          return nullptr;
        }
      }
      PlayerSegment::Remove(name);
    }
    if (auto segment = PlayerSegment::Create(name, error)) return segment;
  }
  return nullptr;
}

std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

// Writes the one line of the start-up's outcome to the shell's kebri.
void Report(int fd, const std::string& line) {
  if (fd < 0) return;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Closes every descriptor above the standard three but keep: two calls
// whatever the limit, where closing each number up to it takes milliseconds.
void CloseInheritedDescriptors(int keep) {
  const auto closeRange = [](unsigned first, unsigned last) {
    if (first > last || ::close_range(first, last, 0) == 0) return;
    // A kernel without close_range.
    const auto limit = static_cast<unsigned>(std::min(::sysconf(_SC_OPEN_MAX), 65536L));
    for (unsigned fd = first; fd < limit && fd <= last; ++fd) ::close(static_cast<int>(fd));
  };
  const auto kept = static_cast<unsigned>(keep);
  if (keep < 3) {
    closeRange(3, ~0U);
    return;
  }
  closeRange(3, kept - 1);
  closeRange(kept + 1, ~0U);
}

void Detach() {
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int fd : {0, 1, 2}) ::dup2(null, fd);
  if (null > 2) ::close(null);
}

// The resident player itself; report is the pipe to the shell's kebri
// (-1 in the foreground).
int Resident(const KebriArguments& arguments, const Song& song, int report, std::ostream& error) {
  const auto fail = [&](const std::string& text) {
    if (report >= 0)
      Report(report, "kebri: " + text + "\n");
    else
      error << "kebri: " << text << "\n";
    return 1;
  };
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
  // Every thread started from here on leaves these to sigwait below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::array<std::unique_ptr<PortOutput>, 2> outputs;
  const host::outputs::OutputChoice choices[2] = {
      arguments.outA.value_or(DefaultPortAChoice()),
      arguments.outB.value_or(host::outputs::OutputChoice{})};
  if (choices[0].kind == host::outputs::OutputKind::None && !arguments.outA)
    return fail("port A: no hardware MIDI port and no SoundFont here; choose one with --out=");
  for (int port = 0; port < 2; ++port) {
    host::outputs::OutputStatus status = host::outputs::OutputStatus::Ok();
    outputs[port] = OpenPortOutput(choices[port], port == 0 ? "A" : "B", status);
    if (!status.IsOk())
      return fail("port " + std::string(port == 0 ? "A" : "B") + ": " + status.Message());
  }

  const std::string name = PlayerSegment::Name();
  std::string reason;
  const auto segment = TakeOverSegment(name, reason);
  if (!segment) return fail(reason);
  PlayerTables(*segment).Set(song, AbsolutePath(arguments.song));
  Playback playback(song, *segment, std::move(outputs));
  playback.Start();
  segment->Publish();
  if (report >= 0) {
    Report(report, "OK\n");
    ::close(report);
    Detach();
  }

  int signal = 0;
  sigwait(&stopSignals, &signal);
  segment->Withdraw();
  playback.Stop();
  // A newer player may have made its own segment meanwhile: remove only ours.
  if (auto current = PlayerSegment::OpenExisting(name);
      current && current->Owner() == ProcessIdentity::Self())
    PlayerSegment::Remove(name);
  return 0;
}

int Play(const KebriArguments& arguments, std::ostream& error) {
  std::string reason;
  const auto song = LoadSongFile(arguments.song, reason);
  if (!song) {
    error << "kebri: " << reason << "\n";
    return 1;
  }
  if (arguments.foreground) return Resident(arguments, *song, -1, error);

  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    error << "kebri: cannot start the player\n";
    return 1;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    error << "kebri: cannot start the player\n";
    return 1;
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    // Descriptors of whoever started us (a test's pipes) must not stay open
    // for the player's lifetime.
    CloseInheritedDescriptors(pipeEnds[1]);
    ::setsid();
    // A shell's kebri that is gone before the report must not end the player.
    ::signal(SIGPIPE, SIG_IGN);
    std::_Exit(Resident(arguments, *song, pipeEnds[1], error));
  }
  ::close(pipeEnds[1]);
  std::string answer;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
    if (!answer.empty() && answer.back() == '\n') break;
  }
  ::close(pipeEnds[0]);
  if (answer == "OK\n") return 0;
  error << (answer.empty() ? "kebri: the player did not start\n" : answer);
  return 1;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int Control(const KebriArguments& arguments, std::ostream& out, std::ostream& error) {
  const std::string name = PlayerSegment::Name();
  const auto segment = PlayerSegment::OpenExisting(name);
  if (!segment || segment->Signature() != "KEBRI" || !segment->OwnerAlive()) {
    error << "kebri: no player is running\n";
    return 1;
  }
  if (arguments.command == KebriCommand::Stop) {
    if (EndPlayer(segment->Owner(), name)) return 0;
    error << "kebri: the player does not end\n";
    return 1;
  }
  const PlayerMailbox mailbox(*segment);
  bool answered = true;
  const auto call = [&](uint16_t ax, uint16_t dx) -> uint16_t {
    const auto answer = mailbox.Call(ax, dx);
    if (!answer) answered = false;
    return answer ? answer->ax : 0;
  };
  const auto text = [&](uint16_t address, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count && segment->Holds(address + i, 1); ++i) {
      const auto b = static_cast<char>(segment->Byte(address + i).load());
      if (b == 0) break;
      bytes.push_back(b);
    }
    return bytes;
  };
  switch (arguments.command) {
    case KebriCommand::Pause:
      call(0x2100, 1);
      break;
    case KebriCommand::Continue:
      call(0x2100, 0);
      break;
    case KebriCommand::Volume:
      call(0x2200, static_cast<uint16_t>(arguments.volume));
      break;
    case KebriCommand::Status: {
      const std::string path = text(call(0x0500, 0), PlayerSegment::kSongPathLength);
      const std::string title = Trimmed(text(call(0x0400, 0), PlayerSegment::kTitleLength));
      const int bar = call(0x1000, 0);
      const int tempo = call(0x1200, 0);
      const int volume = call(0x2200, 0x00FF);
      const bool paused = segment->Byte(PlayerSegment::kPausedOffset).load() != 0;
      if (!answered) break;
      out << "song:   " << path << "\n"
          << "title:  " << host::Cp932ToUtf8(title) << "\n"
          << "bar:    " << bar << "\n"
          << "tempo:  " << tempo << "\n"
          << "volume: " << volume << "%\n"
          << "state:  " << (paused ? "paused" : "playing") << "\n";
      break;
    }
    default:
      break;
  }
  if (answered) return 0;
  error << "kebri: the player does not answer\n";
  return 1;
}

}  // namespace

int RunKebri(const KebriArguments& arguments, std::ostream& out, std::ostream& error) {
  if (!arguments.error.empty()) {
    error << "kebri: " << arguments.error << "\n(kebri --help lists the commands)\n";
    return 2;
  }
  switch (arguments.command) {
    case KebriCommand::Help:
      out << KebriUsage();
      return 0;
    case KebriCommand::Play:
      return Play(arguments, error);
    default:
      return Control(arguments, out, error);
  }
}

}  // namespace tavlo::player
