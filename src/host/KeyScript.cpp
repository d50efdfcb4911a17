/*
 * Turns a key script into tokens and plays them back one read at a time, giving both the text for
 * the key stream and the keys held in a matrix. ParseKeyScript cuts the script into words and
 * makes each one typed text, a named key, a wait, or a press or release. It returns all tokens or
 * none, so a bad word stops the script before anything is played. KeyScriptPlayer moves only when
 * ReadKey is called, which ends a finished wait, lets go of the last tap and takes the next token,
 * in that order.
 */
#include "host/KeyScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "host/Clock.h"

namespace tavlo::host {
namespace {

// One hour: longer than any script needs, and short enough that a typo of
// a few digits is an error instead of a run that never ends.
constexpr uint64_t kLongestWaitMilliseconds = 3'600'000;

// The two parts go different ways: ReadKey returns the text, while the key is set in the player's
// matrix. HOME and S-HOME differ in text but share a key.
struct NamedKey {
  std::string text;
  Pc98Key key;
};

const std::unordered_map<std::string, NamedKey>& NamedKeys() {
  static const std::unordered_map<std::string, NamedKey> keys = [] {
    std::unordered_map<std::string, NamedKey> k;
    for (int n = 1; n <= 10; ++n) {
      // Needs F1 to F10 to be consecutive in Pc98Key as well as in the codes: for n = 10 the code
      // bytes are 59 + 9 = 68 and 84 + 9 = 93.
      const auto key = static_cast<Pc98Key>(static_cast<int>(Pc98Key::F1) + n - 1);
      k["F" + std::to_string(n)] = {ExtendedKey(static_cast<uint8_t>(KeyCodes::F1 + n - 1)), key};
      // The S- name changes only the text. Shift is not set in the matrix, so a script that needs
      // it seen there writes +SHIFT first.
      k["S-F" + std::to_string(n)] = {ExtendedKey(static_cast<uint8_t>(KeyCodes::ShiftF1 + n - 1)),
                                      key};
    }
    k["VF1"] = {ExtendedKey(KeyCodes::Vf1), Pc98Key::Vf1};
    k["VF2"] = {ExtendedKey(KeyCodes::Vf2), Pc98Key::Vf2};
    k["UP"] = {ExtendedKey(KeyCodes::Up), Pc98Key::Up};
    k["DOWN"] = {ExtendedKey(KeyCodes::Down), Pc98Key::Down};
    k["LEFT"] = {ExtendedKey(KeyCodes::Left), Pc98Key::Left};
    k["RIGHT"] = {ExtendedKey(KeyCodes::Right), Pc98Key::Right};
    k["ROLLUP"] = {ExtendedKey(KeyCodes::RollUp), Pc98Key::RollUp};
    k["ROLLDOWN"] = {ExtendedKey(KeyCodes::RollDown), Pc98Key::RollDown};
    k["INS"] = {ExtendedKey(KeyCodes::Ins), Pc98Key::Ins};
    k["DEL"] = {ExtendedKey(KeyCodes::Del), Pc98Key::Del};
    k["HOME"] = {ExtendedKey(KeyCodes::HomeClr), Pc98Key::HomeClr};
    k["S-HOME"] = {ExtendedKey(KeyCodes::ShiftHomeClr), Pc98Key::HomeClr};
    k["HELP"] = {ExtendedKey(KeyCodes::Help), Pc98Key::Help};
    k["TAB"] = {"\t", Pc98Key::Tab};
    k["ESC"] = {"\x1b", Pc98Key::Esc};
    k["RET"] = {"\r", Pc98Key::Return};
    k["BS"] = {"\b", Pc98Key::Backspace};
    k["SPACE"] = {" ", Pc98Key::Space};
    return k;
  }();
  return keys;
}

}  // namespace

// The key that types a character, by its position on the PC-9801 keyboard.
std::optional<Pc98Key> KeyOfCharacter(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= '1' && u <= '9')
    return static_cast<Pc98Key>(static_cast<int>(Pc98Key::Digit1) + u - '1');
  static const std::string kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const Pc98Key kRowStart[] = {Pc98Key::Q, Pc98Key::A, Pc98Key::Z};
  // The offset in the row is added to the row's first key, so each row must be consecutive in
  // Pc98Key: 'd' becomes 'D', found at 2 in the second row, giving A + 2.
  for (int r = 0; r < 3; ++r) {
    const auto pos = kRows[r].find(u);
    if (pos != std::string::npos)
      return static_cast<Pc98Key>(static_cast<int>(kRowStart[r]) + static_cast<int>(pos));
  }
  switch (u) {
    case '0':
      return Pc98Key::Digit0;
    case '-':
    case '=':
      return Pc98Key::Minus;
    case '^':
    case '~':
      return Pc98Key::Caret;
    case '\\':
    case '|':
      return Pc98Key::Yen;
    case '@':
    case '`':
      return Pc98Key::At;
    case '[':
    case '{':
      return Pc98Key::LeftBracket;
    case ']':
    case '}':
      return Pc98Key::RightBracket;
    case ';':
    case '+':
      return Pc98Key::Semicolon;
    case ':':
    case '*':
      return Pc98Key::Colon;
    case ',':
    case '<':
      return Pc98Key::Comma;
    case '.':
    case '>':
      return Pc98Key::Period;
    case '/':
    case '?':
      return Pc98Key::Slash;
    case '_':
      return Pc98Key::Underscore;
    case ' ':
      return Pc98Key::Space;
    case '!':
      return Pc98Key::Digit1;
    case '"':
      return Pc98Key::Digit2;
    case '#':
      return Pc98Key::Digit3;
    case '$':
      return Pc98Key::Digit4;
    case '%':
      return Pc98Key::Digit5;
    case '&':
      return Pc98Key::Digit6;
    case '\'':
      return Pc98Key::Digit7;
    case '(':
      return Pc98Key::Digit8;
    case ')':
      return Pc98Key::Digit9;
    default:
      return std::nullopt;
  }
}

namespace {

// The names tested first are known only here, so they work after + or -, but a bare SHIFT is an
// unknown key.
std::optional<Pc98Key> HeldKeyByName(const std::string& name) {
  if (name == "SHIFT") return Pc98Key::Shift;
  if (name == "XFER") return Pc98Key::Xfer;
  if (name == "NFER") return Pc98Key::Nfer;
  if (name == "CAPS") return Pc98Key::Caps;
  if (name == "CTRL") return Pc98Key::Ctrl;
  if (name == "GRPH") return Pc98Key::Grph;
  if (name.size() == 1) return KeyOfCharacter(name[0]);
  if (auto it = NamedKeys().find(name); it != NamedKeys().end()) return it->second.key;
  return std::nullopt;
}

// Splits at spaces, keeping "quoted text" (with \" and \\ escapes) whole.
bool Tokenise(const std::string& script, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && std::isspace(static_cast<unsigned char>(script[i]))) ++i;
    if (i >= script.size()) break;
    std::string word;
    if (script[i] == '"' && i + 1 < script.size()) {
      // The quote marks stay on the word so that the parser can tell text from names: "F1" in
      // quotes types F and 1, while a bare F1 is the function key.
      word.push_back('"');
      ++i;
      bool closed = false;
      while (i < script.size()) {
        if (script[i] == '\\' && i + 1 < script.size()) {
          word.push_back(script[i + 1]);
          i += 2;
          continue;
        }
        if (script[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        word.push_back(script[i++]);
      }
      if (!closed) {
        error = "unterminated text in key script: " + word;
        return false;
      }
      // The word ends at its closing quote even when no space follows: "ab"RET gives two words.
      word.push_back('"');
    } else {
      while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i])))
        word.push_back(script[i++]);
    }
    words.push_back(word);
  }
  return true;
}

}  // namespace

std::optional<std::vector<ScriptToken>> ParseKeyScript(const std::string& script,
                                                       std::string& error) {
  std::vector<std::string> words;
  if (!Tokenise(script, words, error)) return std::nullopt;
  std::vector<ScriptToken> tokens;
  for (const std::string& word : words) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
      for (size_t i = 1; i + 1 < word.size(); ++i) {
        ScriptToken t;
        t.text = std::string(1, word[i]);
        t.key = KeyOfCharacter(word[i]);
        tokens.push_back(t);
      }
      continue;
    }
    if (auto it = NamedKeys().find(word); it != NamedKeys().end()) {
      tokens.push_back({ScriptToken::Kind::Key, it->second.text, it->second.key, 0});
      continue;
    }
    if (word.rfind("WAIT:", 0) == 0) {
      uint64_t ms = 0;
      const char* first = word.data() + 5;
      const char* last = word.data() + word.size();
      auto [ptr, ec] = std::from_chars(first, last, ms);
      // from_chars stops at the first character that is no digit, so WAIT:5x fails on ptr, while a
      // number too large for 64 bits fails on ec.
      if (ec != std::errc() || ptr != last || first == last) {
        error = "bad wait in key script: " + word;
        return std::nullopt;
      }
      if (ms > kLongestWaitMilliseconds) {
        error = "wait too long in key script: " + word +
                " (at most WAIT:" + std::to_string(kLongestWaitMilliseconds) + ", one hour)";
        return std::nullopt;
      }
      tokens.push_back({ScriptToken::Kind::Wait, {}, std::nullopt, ms});
      continue;
    }
    // A lone + or - is left for the one-character test below and typed. An unknown name after the
    // sign falls through to the error.
    if ((word[0] == '+' || word[0] == '-') && word.size() > 1) {
      if (auto key = HeldKeyByName(word.substr(1))) {
        tokens.push_back(
            {word[0] == '+' ? ScriptToken::Kind::Press : ScriptToken::Kind::Release, {}, key, 0});
        continue;
      }
    }
    if (word.size() == 1) {
      tokens.push_back({ScriptToken::Kind::Key, word, KeyOfCharacter(word[0]), 0});
      continue;
    }
    error = "unknown key in key script: " + word;
    return std::nullopt;
  }
  return tokens;
}

KeyScriptPlayer::KeyScriptPlayer(std::vector<ScriptToken> tokens, const Clock& clock)
    : tokens_(std::move(tokens)), clock_(clock) {}

std::string KeyScriptPlayer::ReadKey() {
  if (waitUntil_) {
    if (clock_.Microseconds() < *waitUntil_) return {};
    waitUntil_.reset();
  }
  // Reaching the next token, or the end of the script, ends the hold of the
  // key tapped before. The same key tapped again stays held, as a key that
  // auto-repeats does, so its queued repeats reach the program together;
  // "D WAIT:1 D" plays a key twice. At the end of the script this read only
  // lets the last key go.
  if (tapped_) {
    // Must come before the next token is carried out: in D +D the tap lets go first and the press
    // then holds, where the other order would undo the press. In D D both steps fall within one
    // read.
    matrix_.Set(*tapped_, false);
    tapped_.reset();
    if (next_ >= tokens_.size()) return {};
  }
  if (next_ >= tokens_.size()) return {};
  const ScriptToken& t = tokens_[next_++];
  switch (t.kind) {
    case ScriptToken::Kind::Press:
      matrix_.Set(*t.key, true);
      return {};
    case ScriptToken::Kind::Release:
      matrix_.Set(*t.key, false);
      return {};
    case ScriptToken::Kind::Wait:
      waitUntil_ = clock_.Microseconds() + t.milliseconds * 1000;
      return {};
    case ScriptToken::Kind::Key:
      // A key already held by +KEY does not become a tap, so it stays down until its -KEY: in +D D
      // -D the middle read only returns the text.
      if (t.key && !matrix_.Held(*t.key)) {
        matrix_.Set(*t.key, true);
        tapped_ = t.key;
      }
      return t.text;
  }
  return {};
}

// The time stays set until a ReadKey call finds it reached, so it can lie in the past;
// Machine::IdleWait compares it with the clock before using it.
std::optional<uint64_t> KeyScriptPlayer::WaitEnd() const { return waitUntil_; }

// Machine stops reading the script once this is true, and a headless idle wait may then end the
// program, so a final wait or tap has to be cleared by ReadKey first. Keys left held by +KEY do
// not count and stay in the matrix.
bool KeyScriptPlayer::UsedUp() const { return next_ >= tokens_.size() && !waitUntil_ && !tapped_; }

}  // namespace tavlo::host
