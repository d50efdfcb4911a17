#pragma once

#include <cstddef>
#include <cstdint>

// The resident player's shared-memory protocol, for the player and the
// editor alike: where each area of the segment lies, the layout of its
// tables, the service calls and the version words. The segment grows only
// at its end: a new area goes after the last one, a new header word into
// the header's free words, and kLayoutVersion goes up with each change, so
// a reader that finds an older layout knows which areas are not there.
namespace tavlo::host::PlayerProtocol {

// What the layout version word says: 0 (a player that wrote none) is the
// layout up to the paused byte and the port count.
// 1: the layout word and the song number; 2: the change word and its waiters;
// 3: the module's memory and the locks.
inline constexpr uint32_t kLayoutVersion = 3;

// --- the header --------------------------------------------------------------
inline constexpr size_t kSignatureOffset = 2;  // five bytes "KEBRI"
inline constexpr size_t kSignatureLength = 5;
inline constexpr size_t kServiceEntryOffset = 8;  // mailbox offset word, segment word 0
inline constexpr size_t kPidOffset = 12;          // 32 bits
inline constexpr size_t kStartTimeOffset = 16;    // 64 bits, little-endian bytes
inline constexpr size_t kPausedOffset = 24;       // 1 while the song is paused
inline constexpr size_t kPortCountOffset = 25;    // ports the player plays to
inline constexpr size_t kLayoutOffset = 28;       // 32 bits: kLayoutVersion
// 32 bits: raised each time a song starts (a new player takes the number of
// the one it replaces and adds one), so the editor tells a new song from
// the old one looping.
inline constexpr size_t kSongNumberOffset = 32;
// 32 bits: raised each time the player writes something the editor's
// monitor shows (a table, the song's state, a new song, its own end), so an
// editor with nothing else to show waits on it (a futex) instead of looking.
inline constexpr size_t kChangeOffset = 36;
// 32 bits: how many editors wait on the change word; the player wakes them
// only then.
inline constexpr size_t kChangeWaitersOffset = 40;
// Words 44-63 are free for later header fields.
inline constexpr size_t kHeaderSize = 0x40;

// --- the mailbox of the service calls ------------------------------------------
inline constexpr size_t kMailboxOffset = 0x040;
namespace Mailbox {
inline constexpr size_t kOwnerOffset = 0;    // pid of the caller holding the mailbox
inline constexpr size_t kRequestOffset = 4;  // raised by the caller for each request
inline constexpr size_t kAnswerOffset = 8;   // the request number last answered
inline constexpr size_t kAxOffset = 12;
inline constexpr size_t kDxOffset = 14;
inline constexpr size_t kResultAxOffset = 16;
inline constexpr size_t kResultSegmentOffset = 18;
inline constexpr size_t kDataLengthOffset = 20;
inline constexpr size_t kDataOffset = 24;
inline constexpr size_t kDataCapacity = 256;
inline constexpr size_t kSize = kDataOffset + kDataCapacity;
}  // namespace Mailbox

// --- the song's state, read without a call ---------------------------------------
inline constexpr size_t kStateOffset = 0x180;
namespace State {
inline constexpr size_t kSequenceOffset = 0;  // odd while the fields change; 0 until the first
inline constexpr size_t kBarOffset = 4;
inline constexpr size_t kTempoOffset = 8;
inline constexpr size_t kVolumeOffset = 12;
inline constexpr size_t kPausedOffset = 16;
inline constexpr size_t kSize = 20;
}  // namespace State

// --- the areas the services hand out addresses of ---------------------------------
inline constexpr size_t kTitleOffset = 0x200;
inline constexpr size_t kTitleLength = 66;
inline constexpr size_t kColourOffset = 0x250;  // 16 bytes, one per channel
inline constexpr size_t kNoteTableOffset = 0x280;
inline constexpr size_t kNoteTableLength = 0x80;
inline constexpr size_t kControllerTableOffset = 0x300;
inline constexpr size_t kControllerTableLength = 0x240;
inline constexpr size_t kSongPathOffset = 0x600;
inline constexpr size_t kSongPathLength = 0x1000;  // zero-terminated

// --- the module's memory, per port (layout 3) -------------------------------------------
// What the player has sent each port's module, as a GS module keeps it:
// the bytes of gs::GsMemory in its storage order, in chunks of 128 bytes,
// each with a change word (odd while the player writes the chunk, so a
// reader copies a chunk from one moment and only the chunks that changed).
inline constexpr size_t kGsMemoryOffset = kSongPathOffset + kSongPathLength;
// 32 bits at the area's start: raised after each change published in the
// module's memory or the locks, so a reader looks at one word per pass.
inline constexpr size_t kGsChangeOffset = kGsMemoryOffset;
namespace GsArea {
inline constexpr size_t kBytes = 6688;  // gs::storage::kBytes
inline constexpr size_t kChunkBytes = 128;
inline constexpr size_t kChunks = (kBytes + kChunkBytes - 1) / kChunkBytes;
inline constexpr size_t kPortsOffset = 64;   // after the change word's room
inline constexpr size_t kCounterOffset = 0;  // kChunks words
inline constexpr size_t kCounterRoom = 64 * 4;
inline constexpr size_t kBytesOffset = kCounterRoom;
inline constexpr size_t kPortSize = kBytesOffset + kChunks * kChunkBytes;
inline constexpr size_t kSize = kPortsOffset + 2 * kPortSize;  // port A, then port B
}  // namespace GsArea

// --- the locks: values the song may not change (layout 3) ---------------------------------
// A table of entries of 8 bytes, written by the editor and read by the
// player before each song message: byte 0 the kind (0 free, 1 a GS address,
// 2 a controller), byte 1 the port (0 A, 1 B), bytes 2-4 the address's
// three bytes or the channel and controller number, byte 5 the value held.
inline constexpr size_t kLockOffset = kGsMemoryOffset + GsArea::kSize;
namespace Locks {
inline constexpr size_t kSequenceOffset = 0;  // raised by the writer after each change
inline constexpr size_t kEntriesOffset = 4;
inline constexpr size_t kEntrySize = 8;
inline constexpr size_t kEntries = 63;
inline constexpr size_t kSize = kEntriesOffset + kEntries * kEntrySize + 4;
inline constexpr uint8_t kFree = 0, kAddress = 1, kController = 2;
}  // namespace Locks

// Later areas start here.
inline constexpr size_t kSize = kLockOffset + Locks::kSize;

// --- the controller tables ---------------------------------------------------------
// A player of one port keeps, for each table, one byte per channel at
// base + 2 * channel (the one-port bases). One of two ports doubles every
// base and keeps port A's 16 channels in the first 32 bytes of each 64,
// port B's in the next 32.
namespace Table {
inline constexpr int kPortB = 32;
// One-port bases.
inline constexpr int kProgram = 0x00;
inline constexpr int kBankLow = 0x20;   // controller 32
inline constexpr int kBankHigh = 0x21;  // controller 0
inline constexpr int kVolume = 0x40;
inline constexpr int kPan = 0x60;
inline constexpr int kModulation = 0x80;  // the first side bar
inline constexpr int kReverb = 0xA0;
inline constexpr int kExpression = 0xC0;
inline constexpr int kChorus = 0xE0;
inline constexpr int kBend = 0x101;  // pitch bend, high byte halved: the second side bar

// The entry of a table (one-port base) for channel 0-15 of a port.
constexpr int EntryOffset(int base, int channel, int ports, bool portB) {
  if (ports == 1) return base + 2 * channel;
  return 2 * base - base % 2 + 2 * channel + (portB ? kPortB : 0);
}
}  // namespace Table

// Every table byte holds a data byte.
inline constexpr uint8_t kLargestTableByte = 127;

// --- the note activity table: note and level per channel, port B's 32 bytes on ---
namespace Notes {
inline constexpr int kPortB = 32;
constexpr int EntryOffset(int channel, bool portB) { return 2 * channel + (portB ? kPortB : 0); }
}  // namespace Notes

// --- the service calls: function code in AH -----------------------------------------
namespace Service {
inline constexpr uint16_t kVersion = 0x0000;
inline constexpr uint16_t kInterface = 0x0100;  // the number of ports that play
inline constexpr uint16_t kTitle = 0x0400;
inline constexpr uint16_t kSongPath = 0x0500;
inline constexpr uint16_t kControllerTables = 0x0600;
inline constexpr uint16_t kNoteTable = 0x0700;
inline constexpr uint16_t kColours = 0x0800;
inline constexpr uint16_t kBar = 0x1000;
inline constexpr uint16_t kSeek = 0x1100;  // DX: the bar to go to, from 1 (layout 3)
inline constexpr uint16_t kTempo = 0x1200;
inline constexpr uint16_t kPause = 0x2100;   // DX 1 pauses, 0 continues
inline constexpr uint16_t kVolume = 0x2200;  // DX 00FFh asks, 0-100 sets
inline constexpr uint16_t kVolumeQuery = 0x00FF;
inline constexpr uint16_t kSendThrough = 0x2900;
inline constexpr uint16_t kUnknown = 0xFFFF;  // the answer to a function it does not know
}  // namespace Service

// --- the version words ----------------------------------------------------------------
namespace Version {
// What this host's player reports ("4.0a": two ports, every feature on).
inline constexpr uint16_t kPlayer = 0x4061;
// The editor's features by the version word they need.
inline constexpr uint16_t kSendThrough = 0x356D;   // above: messages, volume, title
inline constexpr uint16_t kSongTakeover = 0x3666;  // above: song GSD, colour marks, Part2 first
inline constexpr uint16_t kMonitor = 0x3667;       // above: the player monitor
inline constexpr uint16_t kWriteBack = 0x3700;     // above: edits go into the player's tables
inline constexpr uint16_t kSecondBar = 0x3760;     // above: the second side bar
inline constexpr uint16_t kTwoPorts = 0x4000;      // from here: ports A and B
inline constexpr uint16_t kLongTitle = 0x4000;     // above: a title of 66 bytes
}  // namespace Version

// --- the layout holds together --------------------------------------------------------
static_assert(kSignatureOffset + kSignatureLength <= kServiceEntryOffset);
static_assert(kPidOffset % 4 == 0 && kLayoutOffset % 4 == 0 && kSongNumberOffset % 4 == 0);
static_assert(kStartTimeOffset + 8 <= kPausedOffset);
static_assert(kPortCountOffset < kLayoutOffset && kSongNumberOffset + 4 <= kChangeOffset);
static_assert(kChangeOffset % 4 == 0 && kChangeWaitersOffset == kChangeOffset + 4 &&
              kChangeWaitersOffset + 4 <= kHeaderSize);
static_assert(kHeaderSize <= kMailboxOffset && kMailboxOffset % 4 == 0);
static_assert(kMailboxOffset + Mailbox::kSize <= kStateOffset && kStateOffset % 4 == 0);
static_assert(kStateOffset + State::kSize <= kTitleOffset);
static_assert(kTitleOffset + kTitleLength <= kColourOffset);
static_assert(kColourOffset + 16 <= kNoteTableOffset);
static_assert(kNoteTableOffset + kNoteTableLength <= kControllerTableOffset);
static_assert(Notes::EntryOffset(15, true) + 2 <= static_cast<int>(kNoteTableLength));
static_assert(kControllerTableOffset + kControllerTableLength <= kSongPathOffset);
static_assert(Table::EntryOffset(Table::kBend, 15, 2, true) <
              static_cast<int>(kControllerTableLength));
static_assert(kGsMemoryOffset % 4 == 0 && GsArea::kPortSize % 4 == 0);
static_assert(GsArea::kChunks * 4 <= GsArea::kCounterRoom);
static_assert(kLockOffset % 4 == 0 && Locks::kSize % 4 == 0);
// The addresses fit the 16 bits of AX.
static_assert(kSongPathOffset <= 0xFFFF && kControllerTableOffset <= 0xFFFF);

}  // namespace tavlo::host::PlayerProtocol
