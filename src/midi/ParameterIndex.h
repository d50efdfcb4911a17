#pragma once

// What the parameter index of a message stands for, for the send path and
// the parameter model alike: part values by row, then system values.
namespace tavlo::midi {

// Parts 1-16; part 10 is the rhythm part.
inline constexpr int kParts = 16;

// Rows of PartValueTable, each the parameter index of its part message.
namespace Row {
inline constexpr int VibratoRate = 1, VibratoDepth = 2, VibratoDelay = 3, Cutoff = 4, Resonance = 5,
                     Attack = 6, Decay = 7, Release = 8, VelocityDepth = 9, VelocityOffset = 10,
                     PartialReserve = 11, Program = 12, Volume = 13, Pan = 14, Reverb = 15,
                     Chorus = 16, Bank = 17, BendRange = 18, Channel = 19;
// A receive channel of this value or above: the part is off.
inline constexpr int ChannelOff = 16;
}  // namespace Row

// System values k (SystemValues[k]) that have messages: 0-10.
inline constexpr int kReverbMacro = 0;
inline constexpr int kChorusMacro = 5;
inline constexpr int kMasterVolume = 10;
inline constexpr int kLastSentSystemValue = kMasterVolume;

// The message of system value k has parameter index kSystemBase + k.
inline constexpr int kSystemBase = 20;
inline constexpr int kMasterVolumeIndex = kSystemBase + kMasterVolume;

}  // namespace tavlo::midi
