// kebri's song loading, measured in a process of its own: the time, the peak
// memory while it loads, and what the loaded song keeps.
//   song_load SONG
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "player/SongReader.h"

namespace {

// The kernel's high-water mark of resident memory, in kilobytes on Linux. It never falls, so
// buffers freed before the call still count.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SONG\n", argv[0]);
    return 64;
  }
  // Must be read before the load: subtracting it later leaves only the growth past what the
  // process had already reached.
  const long before = PeakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  const auto song = tavlo::player::LoadSongFile(argv[1], error);
  const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
  if (!song) {
    std::fprintf(stderr, "song_load: %s\n", error.c_str());
    return 1;
  }
  // Capacities, not sizes, so spare room the vectors hold on to counts as kept.
  const size_t kept = song->events.capacity() * sizeof(song->events[0]) + song->bytes.capacity() +
                      song->tempos.capacity() * sizeof(song->tempos[0]) +
                      song->timeSignatures.capacity() * sizeof(song->timeSignatures[0]);
  // A double, so a song without events gives inf or nan below rather than an integer division by
  // zero.
  const double events = static_cast<double>(song->events.size());
  const long peak = PeakKilobytes() - before;
  // With a peak of 3000 KB and 1536000 bytes kept, this prints kept 1500 KB and a ratio of 2.00.
  std::printf(
      "%zu events, %.1f ms, peak %ld KB (%.1f bytes an event), kept %zu KB (%.1f bytes an "
      "event), peak/kept %.2f\n",
      song->events.size(), ms.count(), peak, peak * 1024.0 / events, kept / 1024,
      static_cast<double>(kept) / events, peak * 1024.0 / static_cast<double>(kept));
  return 0;
}
