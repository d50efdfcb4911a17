#pragma once

#include <array>
#include <cstdint>

namespace tavlo::gs {

// The values a reverb or chorus macro 0-7 brings with it when it is set.
struct ReverbMacroFollowUp {
  uint8_t preLpf, time, delayFeedback;
};
struct ChorusMacroFollowUp {
  uint8_t feedback, delay, rate, depth;
};
inline constexpr int kMacros = 8;
// Both macros set their level to this, and the chorus its pre-LPF to 0.
inline constexpr uint8_t kMacroLevel = 64;

inline constexpr std::array<ReverbMacroFollowUp, kMacros> kReverbMacroFollowUps = {{
    {3, 80, 0},
    {4, 56, 0},
    {0, 64, 0},
    {4, 72, 0},
    {0, 64, 0},
    {0, 88, 0},
    {0, 32, 40},
    {0, 64, 32},
}};
inline constexpr std::array<ChorusMacroFollowUp, kMacros> kChorusMacroFollowUps = {{
    {0, 112, 3, 5},
    {5, 80, 9, 19},
    {8, 80, 3, 19},
    {16, 64, 9, 16},
    {64, 127, 2, 24},
    {112, 127, 1, 5},
    {0, 127, 0, 127},
    {80, 127, 0, 127},
}};

}  // namespace tavlo::gs
