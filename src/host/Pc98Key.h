/*
 * Numbers the keys so that a key's place in the matrix follows from its number by a shift and a
 * mask.
 */
#pragma once

#include <cstdint>

namespace tavlo::host {

// Key numbers of the PC-9801 keyboard. Key k is bit k % 8 of key group k / 8
// in the key matrix.
enum class Pc98Key : uint8_t {
  // Names without a number count up from the one before, so their order matters: F is 20h and L,
  // five places on, is 25h.
  Esc = 0x00, Digit1 = 0x01, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Digit0 = 0x0A, Minus = 0x0B, Caret = 0x0C, Yen = 0x0D, Backspace = 0x0E, Tab = 0x0F,
  Q = 0x10, W, E, R, T, Y, U, I, O, P, At = 0x1A, LeftBracket = 0x1B, Return = 0x1C,
  A = 0x1D, S = 0x1E, D = 0x1F,
  F = 0x20, G, H, J, K, L, Semicolon = 0x26, Colon = 0x27, RightBracket = 0x28,
  Z = 0x29, X, C, V, B, N, M = 0x2F,
  Comma = 0x30, Period = 0x31, Slash = 0x32, Underscore = 0x33, Space = 0x34, Xfer = 0x35,
  RollUp = 0x36, RollDown = 0x37, Ins = 0x38, Del = 0x39, Up = 0x3A, Left = 0x3B, Right = 0x3C,
  Down = 0x3D, HomeClr = 0x3E, Help = 0x3F,
  Nfer = 0x51, Vf1 = 0x52, Vf2 = 0x53,
  Stop = 0x60, Copy = 0x61, F1 = 0x62, F2, F3, F4, F5, F6, F7, F8, F9, F10 = 0x6B,
  Shift = 0x70, Caps = 0x71, Kana = 0x72, Grph = 0x73, Ctrl = 0x74,
};

// F1 is 62h, or 98, which is group 12 and bit 2, so KeyBit gives 04h.
constexpr int KeyGroup(Pc98Key key) { return static_cast<int>(key) >> 3; }
constexpr uint8_t KeyBit(Pc98Key key) { return static_cast<uint8_t>(1u << (static_cast<int>(key) & 7)); }

}  // namespace tavlo::host
