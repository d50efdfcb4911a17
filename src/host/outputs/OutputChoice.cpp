/*
 * Turns the text a user gives for an output into an OutputChoice and back again. Parse cuts the
 * text at its first colon into a kind and an argument, and the branch of that kind cuts the
 * argument further with SplitAt and TakeGain, filling a choice that starts out with the defaults.
 * Text writes the parts back in the order Parse expects them, so the two must change together. A
 * new kind needs its branch in Parse, its cases in Text and Description, and a decision in Paced.
 */
#include "host/outputs/OutputChoice.h"

#include <charconv>

namespace tavlo::host::outputs {
namespace {

// rest is empty (nullopt) when there was no separator, and holds an empty view when nothing
// followed it; Parse relies on the difference to accept "virtual" and refuse "virtual:".
struct Split {
  std::string_view head;
  std::optional<std::string_view> rest;
};

// Cuts at the first separator only, so rest may hold more of them. Both parts are views into text
// and live no longer than its characters do.
Split SplitAt(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, at), text.substr(at + 1)};
}

// The synthesizer's gain= option at the end of text (its SoundFont part),
// taken off it. False when it is there but no number of decibels in range,
// or given twice: a SoundFont named "x:gain=1" could not be written back.
bool TakeGain(std::string_view& text, double& decibels) {
  // The option stands at the very start when no SoundFont precedes it ("synth:gain=3" arrives here
  // as "gain=3"). Otherwise the last ":gain=" counts, since the number has to run to the end of
  // the text.
  const size_t at = text.starts_with("gain=") ? 0 : text.rfind(":gain=");
  if (at == std::string_view::npos) return true;
  const std::string_view number = text.substr(at == 0 ? 5 : at + 6);
  // The part is shortened before the number is checked, so after false it is already changed;
  // Parse gives up then and quotes the whole original text.
  text = text.substr(0, at);
  if (text.starts_with("gain=") || text.find(":gain=") != std::string_view::npos) return false;
  const auto [end, failure] =
      std::from_chars(number.data(), number.data() + number.size(), decibels);
  // The number must fill the rest: "3dB" stops early and fails, and so does "+3", as from_chars
  // takes no plus sign. It does read "inf" and "nan", which the two range comparisons turn away.
  return failure == std::errc() && end == number.data() + number.size() && !number.empty() &&
         decibels >= OutputChoice::kMinimumGainDecibels &&
         decibels <= OutputChoice::kMaximumGainDecibels;
}

// Zero decibels is the default and is left out. Without a precision, to_chars writes the shortest
// digits that read back as the same double, at most 24 characters, so the buffer is large enough.
std::string GainText(double decibels) {
  if (decibels == 0) return "";
  char text[32];
  const auto [end, failure] = std::to_chars(text, text + sizeof text, decibels);
  return ":gain=" + std::string(text, failure == std::errc() ? end : text);
}

}  // namespace

std::optional<OutputChoice> OutputChoice::Parse(std::string_view text, std::string& error) {
  const auto [kindName, argument] = SplitAt(text, ':');
  // A missing argument and an empty one look the same in value; the branches where that matters
  // ask argument as well.
  const std::string_view value = argument.value_or("");
  OutputChoice choice;
  const auto needArgument = [&](const char* what) {
    if (!value.empty()) return true;
    error = "\"" + std::string(text) + "\": " + what + " missing";
    return false;
  };
  // The synthesizer's gain= taken off the part of the text that may end in it.
  const auto takeGain = [&](std::string_view& part) {
    if (TakeGain(part, choice.gainDecibels)) return true;
    error = "\"" + std::string(text) + "\": one gain=DB, of decibels from " +
            std::to_string(static_cast<int>(OutputChoice::kMinimumGainDecibels)) + " to " +
            std::to_string(static_cast<int>(OutputChoice::kMaximumGainDecibels));
    return false;
  };
  // "none:" with anything or nothing after the colon fails this test and ends as an unknown
  // output.
  if (kindName == "none" && !argument) {
    choice.kind = OutputKind::None;
  } else if (kindName == "log") {
    if (!needArgument("file name")) return std::nullopt;
    choice.kind = OutputKind::Log;
    choice.target = value;
  } else if (kindName == "synth") {
    // A bare "synth" is complete, while "synth:" promises an argument and is refused.
    if (argument && !needArgument("SoundFont")) return std::nullopt;
    choice.kind = OutputKind::Synth;
    // The driver comes last, so that its device may hold ':' and ',' (hw:1,0).
    size_t driverAt = value.starts_with("driver=") ? 0 : value.find(":driver=");
    // Everything before the driver option is the SoundFont and its gain. From
    // "a.sf2:gain=-3:driver=alsa,device=hw:1,0" the head is "a.sf2:gain=-3", which takeGain
    // shortens to "a.sf2". The driver has to be cut off first, because the gain must end the text
    // TakeGain sees.
    std::string_view head = driverAt == std::string_view::npos ? value : value.substr(0, driverAt);
    if (!takeGain(head)) return std::nullopt;
    choice.soundFont = head;
    if (driverAt != std::string_view::npos) {
      // Skips "driver=" (7 characters) or ":driver=" (8). In the example above this leaves
      // "alsa,device=hw:1,0", so the driver is "alsa" and the device "hw:1,0".
      std::string_view options = value.substr(driverAt == 0 ? 7 : driverAt + 8);
      const size_t deviceAt = options.find(",device=");
      choice.audioDriver = options.substr(0, deviceAt);
      if (deviceAt != std::string_view::npos) choice.audioDevice = options.substr(deviceAt + 8);
      // An option written without a value is an error, not a request for the default, which is had
      // by leaving the option out.
      if (choice.audioDriver.empty() ||
          (deviceAt != std::string_view::npos && choice.audioDevice.empty())) {
        error = "\"" + std::string(text) +
                "\": expected synth[:SOUNDFONT][:gain=DB][:driver=NAME[,device=DEVICE]]";
        return std::nullopt;
      }
    }
  } else if (kindName == "wav") {
    if (!needArgument("file name")) return std::nullopt;
    std::string_view rest = value;
    if (!takeGain(rest)) return std::nullopt;
    // The gain is gone by now, so the first colon ends the file name and the rest is the
    // SoundFont. Only the SoundFont may therefore hold a colon.
    const auto [file, soundFont] = SplitAt(rest, ':');
    if (file.empty() || (soundFont && soundFont->empty())) {
      error = "\"" + std::string(text) + "\": expected wav:FILE[:SOUNDFONT]";
      return std::nullopt;
    }
    choice.kind = OutputKind::Wav;
    choice.target = file;
    choice.soundFont = soundFont.value_or("");
  } else if (kindName == "alsa" || kindName == "jack" || kindName == "port") {
    if (!needArgument("port name")) return std::nullopt;
    choice.kind = kindName == "alsa"   ? OutputKind::Alsa
                  : kindName == "jack" ? OutputKind::Jack
                                       : OutputKind::Port;
    // The value is kept whole, so a port name may hold colons, as JACK's full names (client:port)
    // do.
    choice.target = value;
  } else if (kindName == "virtual") {
    if (argument && !needArgument("port name")) return std::nullopt;
    choice.kind = OutputKind::Virtual;
    choice.target = argument ? std::string(value) : kDefaultVirtualName;
  } else if (kindName == "serial") {
    if (!needArgument("device")) return std::nullopt;
    const auto [device, baudText] = SplitAt(value, '@');
    choice.kind = OutputKind::Serial;
    choice.target = device;
    if (baudText) {
      int baud = 0;
      const auto [end, failure] =
          std::from_chars(baudText->data(), baudText->data() + baudText->size(), baud);
      // An empty rate ("serial:DEVICE@") fails in from_chars, and trailing characters ("38400x")
      // leave end short of the text's end. Without '@' the default of 31250 stays.
      if (failure != std::errc() || end != baudText->data() + baudText->size() ||
          (baud != 31250 && baud != 38400)) {
        error = "\"" + std::string(text) + "\": the rate must be 31250 or 38400";
        return std::nullopt;
      }
      choice.baud = baud;
    }
    // needArgument has seen only that value is not empty; "@38400" passes there and still names no
    // device.
    if (choice.target.empty()) {
      error = "\"" + std::string(text) + "\": device missing";
      return std::nullopt;
    }
  } else {
    error = "\"" + std::string(text) +
            "\": unknown output (none, log:FILE, "
            "synth[:SOUNDFONT][:gain=DB][:driver=NAME[,device=DEVICE]], "
            "wav:FILE[:SOUNDFONT][:gain=DB], "
            "alsa:NAME, jack:NAME, port:NAME, virtual[:NAME], serial:DEVICE[@BAUD])";
    return std::nullopt;
  }
  return choice;
}

// Defaults are left out, apart from the virtual port's name, which is always written: "virtual"
// comes back as "virtual:TAVLO", the same choice. A device is written as a suffix of the driver,
// so it needs a driver beside it, as Parse ensures.
std::string OutputChoice::Text() const {
  switch (kind) {
    case OutputKind::None:
      return "none";
    case OutputKind::Log:
      return "log:" + target;
    case OutputKind::Synth:
      return "synth" + (soundFont.empty() ? "" : ":" + soundFont) + GainText(gainDecibels) +
             (audioDriver.empty() ? "" : ":driver=" + audioDriver) +
             (audioDevice.empty() ? "" : ",device=" + audioDevice);
    case OutputKind::Wav:
      return "wav:" + target + (soundFont.empty() ? "" : ":" + soundFont) + GainText(gainDecibels);
    case OutputKind::Alsa:
      return "alsa:" + target;
    case OutputKind::Jack:
      return "jack:" + target;
    case OutputKind::Port:
      return "port:" + target;
    case OutputKind::Virtual:
      return "virtual:" + target;
    case OutputKind::Serial:
      return "serial:" + target + (baud == 31250 ? "" : "@" + std::to_string(baud));
  }
  // Reached only when kind holds a value that is none of the enumerators.
  return "none";
}

std::string OutputChoice::Description() const {
  switch (kind) {
    case OutputKind::None:
      return "no output";
    case OutputKind::Log:
      return "log file " + target;
    case OutputKind::Synth:
      return "built-in synthesizer" + (audioDriver.empty() ? "" : " (" + audioDriver + ")");
    case OutputKind::Wav:
      return "WAV file " + target;
    case OutputKind::Alsa:
      return "ALSA " + target;
    case OutputKind::Jack:
      return "JACK " + target;
    case OutputKind::Port:
      return "MIDI port " + target;
    case OutputKind::Virtual:
      return "virtual port " + target;
    case OutputKind::Serial:
      return "serial " + target;
  }
  return "no output";
}

// OpenOutput asks this to decide whether a PacedOutput goes in front of the opened output.
bool OutputChoice::Paced() const {
  // A virtual port's reader is most often a module behind a MIDI router, and
  // a burst (the setup sent to a late reader) would overflow the reader.
  return kind == OutputKind::Alsa || kind == OutputKind::Jack || kind == OutputKind::Port ||
         kind == OutputKind::Serial || kind == OutputKind::Virtual;
}

}  // namespace tavlo::host::outputs
