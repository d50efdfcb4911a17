/*
 * Sorts the program's arguments into host options, which fill the machine and output settings, and
 * switches, which are joined again into one text for the program itself. A single pass goes from
 * left to right and offers each argument to a chain of tests; the first that accepts it also steps
 * over a value it took from the next argument. The first error ends the pass and is handed back in
 * the result, so a caller must look at it before using the rest. The help text is a separate
 * literal that has to be kept in step with the tests by hand.
 */
#include "app/HostArguments.h"

namespace tavlo::app {
namespace {

// "--name=value" or "--name value"; advances i past what it took.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value, std::string& error) {
  const std::string& a = args[i];
  if (a == name) {
    // An option without its value still counts as taken: returning true with the error set keeps
    // it from reaching the later tests, and the set error ends the caller's loop.
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return true;
    }
    value = args[++i];
    return true;
  }
  // Only the first "=" after the name separates, so "--keys=a=b" gives "a=b". An empty value is
  // accepted here; the options that cannot work with one check for it themselves.
  if (a.rfind(name + "=", 0) == 0) {
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

HostArguments ParseHostArguments(const std::vector<std::string>& args,
                                 const host::HostAccess& host) {
  HostArguments result;
  std::vector<std::string> switches;
  for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
    const std::string& a = args[i];
    std::string value;
    // Output options are tried first with the argument as it stands. The next test joins the
    // following argument on with "=", so "--mpu X" is offered as "--mpu=X"; with nothing
    // following, an empty value is offered and the branch reports the lack.
    if (host::TakeOutputOption(a, result.outputs, result.error)) {
      // an output option
    } else if (a.starts_with("--") && a.find('=') == std::string::npos &&
               host::TakeOutputOption(a + "=" + (i + 1 < args.size() ? args[i + 1] : ""),
                                      result.outputs, result.error)) {
      // an output option with its value as the next argument, as --scale N
      if (i + 1 >= args.size()) result.error = a + " needs a value";
      // Steps over the value that was joined on, which would otherwise be read as an argument of
      // its own.
      ++i;
    } else if (a == "--headless") {
      result.machine.frontend = host::FrontendKind::Headless;
    } else if (a == "--real-time") {
      result.machine.realTime = true;
    } else if (a == "--help" || a == "-h") {
      result.help = true;
    } else if (a == "--list-outputs") {
      result.listOutputs = true;
    } else if (TakeValue(args, i, "--keys", value, result.error)) {
      // Scripts add up in command-line order, whether from --keys or --keys-file, with a space
      // before each so that the last word of one and the first of the next stay apart.
      result.machine.keyScript = result.machine.keyScript.value_or("") + " " + value;
    } else if (TakeValue(args, i, "--keys-file", value, result.error)) {
      std::string text;
      if (const host::FileResult read = host.ReadFile(value, text); !read) {
        result.error = "key script " + read.message;
        break;
      }
      result.machine.keyScript = result.machine.keyScript.value_or("") + " " + text;
    } else if (TakeValue(args, i, "--dump-text", value, result.error)) {
      result.machine.dumpTextPath = value;
      if (value.empty()) result.error = "--dump-text needs a file name";
    } else if (TakeValue(args, i, "--screenshot", value, result.error)) {
      result.machine.screenshotPath = value;
      if (value.empty()) result.error = "--screenshot needs a file name";
    } else if (TakeValue(args, i, "--scale", value, result.error)) {
      try {
        result.machine.scale = std::stoi(value);
      } catch (...) {
        result.error = "bad --scale value " + value;
      }
      // Checked after the conversion, so a number outside 0 to 16 is refused like text that is no
      // number; std::stoi throws for the latter and the scale then keeps its earlier value.
      if (result.machine.scale < 0 || result.machine.scale > 16)
        result.error = "bad --scale value " + value;
    } else if (a.rfind("--", 0) == 0) {
      result.error = "unknown option " + a + " (see --help)";
    } else {
      // Whatever does not begin with "--" lands here, in order and unchecked.
      switches.push_back(a);
    }
  }
  for (size_t i = 0; i < switches.size(); ++i)
    result.commandLineTail += (i ? " " : "") + switches[i];
  return result;
}

std::string HostUsage() {
  return R"(Usage: tavlo [host options] [switches]

Host options:
  --headless            run without a window (for scripts and tests)
  --real-time           headless on the real clock (beside a playing kebri)
  --keys "SCRIPT"       feed keys to the program (see README, "Script mode")
  --keys-file FILE      read the key script from FILE
  --dump-text FILE      at the end, write the text screen and attributes to FILE
  --screenshot FILE     at the end, write the 640x400 screen to FILE (PNG)
  --scale N             window scale (default: the largest that fits)
  --mpu OUTPUT          output of the MPU-401 board (also --mpu=OUTPUT)
  --serial OUTPUT       output of the RS-232C port
  --sb OUTPUT           output of the Sound Blaster MIDI interface
  --reset-gap=MS        pause after a GS reset on hardware outputs (default 50)
  --sysex-gap=MS        pause after other exclusive messages there (default 20)
  --midi-in=PORT        a MIDI keyboard that plays the current part: alsa:NAME,
                        jack:NAME, port:NAME or virtual[:NAME]
  --module-in=PORT      the input the module's MIDI OUT is connected to (its
                        answers to Read and Verify); the same words as --midi-in
  --list-outputs        list the MIDI outputs and inputs there are, and end
  --help                this text

)" + std::string(host::outputs::kOutputFormsHelp) +
         R"(Without one, the Sound Blaster interface plays through the built-in synthesizer
(when a SoundFont is installed) and the MPU-401 board drives the first hardware
MIDI port; headless runs leave unset devices absent.

Switches: /PR:n /N /TN /I3 /C8 /C:a b /D+ /W:n /E /S:digits /DEFD /MEXD

Keys: F1-F10 = f.1-f.10 (with Shift: SHIFT+f.n), F11 / F12 = vf.1 / vf.2 (undo /
redo; also Ctrl+Z / Ctrl+Shift+Z), Page Up / Page Down = ROLL UP / ROLL DOWN,
Insert / Delete = INS / DEL, Home = HOME/CLR, End = HELP, Left Alt = NFER,
Right Alt = XFER. Shift+F2 Read and Shift+F5 Verify the module, Shift+F8 SMF
export, Shift+F9 A/B compare, XFER+F1 holds a value against the song.
(man tavlo says what each switch, key and option does)
)";
}

}  // namespace tavlo::app
