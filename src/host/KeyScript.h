#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Keyboard.h"

namespace tavlo::host {

class Clock;

// One token of a --keys script.
struct ScriptToken {
  enum class Kind { Key, Press, Release, Wait };
  Kind kind = Kind::Key;
  std::string text;            // Key: the key text delivered to the stream
  std::optional<Pc98Key> key;  // Key: the key held while it is current; Press/Release
  uint64_t milliseconds = 0;   // Wait
};

// The key that types a character, by its place on the PC-9801 keyboard.
std::optional<Pc98Key> KeyOfCharacter(char c);

// Parses a script; on a bad token returns nothing and sets error.
std::optional<std::vector<ScriptToken>> ParseKeyScript(const std::string& script,
                                                       std::string& error);

// Feeds a parsed script to the program, one token per read: a key token is
// delivered when the program next reads the key stream, and its key counts
// as held from then until the next token is reached (taps of one key in a
// row are one held, repeating key). After the last token one more read lets
// the last key go. +KEY/-KEY hold and release a key; WAIT:N keeps the stream
// empty for N ms of the machine's clock.
class KeyScriptPlayer {
 public:
  KeyScriptPlayer(std::vector<ScriptToken> tokens, const Clock& clock);
  // The next key text, or empty (a wait runs, or held-key tokens were taken).
  std::string ReadKey();
  // The script's held keys.
  const KeyMatrix& Matrix() const { return matrix_; }
  // The clock's time at which the running wait ends, if one runs.
  std::optional<uint64_t> WaitEnd() const;
  // Every token reached, no wait running and no key held by a tap.
  bool UsedUp() const;

 private:
  std::vector<ScriptToken> tokens_;
  size_t next_ = 0;
  const Clock& clock_;
  KeyMatrix matrix_;
  std::optional<Pc98Key> tapped_;
  std::optional<uint64_t> waitUntil_;
};

}  // namespace tavlo::host
