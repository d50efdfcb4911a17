/*
 * Turns the kebri command line into one KebriArguments value and supplies the usage text. The
 * parser walks the arguments once from left to right with small lambdas that share its state: one
 * holds the line to a single command, one reads the two output options, and one fetches an
 * option's value and may move the walk on. An error ends the walk and leaves its text in the
 * result, so a caller has to look at error before it relies on the other fields.
 */
#include "player/CommandLine.h"

#include <charconv>
#include <string_view>

namespace tavlo::player {

namespace {

// A number that is the whole of text, or -1.
int WholeNumber(std::string_view text) {
  int value = -1;
  // Both tests below are needed: "50x" parses as 50 but stops at the x, and a number too large for
  // int stops at the end with an error set. A leading minus is parsed, so "-5" gives -5, and
  // callers must reject everything below zero, not just -1.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

KebriArguments ParseKebriArguments(const std::vector<std::string>& arguments) {
  KebriArguments parsed;
  std::optional<KebriCommand> command;
  const auto choose = [&](KebriCommand chosen, std::string_view argument) {
    // The same command given twice is accepted; "--pause --stop" fails at "--stop".
    if (command && *command != chosen)
      parsed.error = "\"" + std::string(argument) + "\": one command at a time";
    command = chosen;
  };
  for (size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
    const std::string_view argument = arguments[i];
    const auto output = [&](std::string_view prefix,
                            std::optional<host::outputs::OutputChoice>& to) {
      // The equals sign is part of the prefix, so "--out-b=X" does not match "--out=" and the two
      // options can be tried in either order.
      if (argument.substr(0, prefix.size()) != prefix) return false;
      std::string error;
      to = host::outputs::OutputChoice::Parse(argument.substr(prefix.size()), error);
      if (!to) parsed.error = error;
      // True even when the choice could not be parsed: the argument was an output option, and the
      // error set above ends the loop.
      return true;
    };
    if (output("--out=", parsed.outA) || output("--out-b=", parsed.outB)) continue;
    // What follows "--name=" (its length given), or else the next argument.
    const auto operand = [&](size_t withEquals) {
      // For "--volume=50" the length given is 9 and "50" is returned; plain "--volume" has 8
      // characters, so the next argument is used.
      if (argument.size() > withEquals) return argument.substr(withEquals);
      // Moving i here keeps the loop from reading the value again as an argument of its own, which
      // lets "--bar -4" through although "-4" looks like an option. With nothing left the result
      // is empty, which WholeNumber turns into -1.
      return i + 1 < arguments.size() ? std::string_view(arguments[++i]) : std::string_view();
    };
    if (argument == "--help" || argument == "-h") {
      choose(KebriCommand::Help, argument);
    } else if (argument == "--status") {
      choose(KebriCommand::Status, argument);
    } else if (argument == "--pause") {
      choose(KebriCommand::Pause, argument);
    } else if (argument == "--continue") {
      choose(KebriCommand::Continue, argument);
    } else if (argument == "--stop") {
      choose(KebriCommand::Stop, argument);
    } else if (argument == "--unlock-all") {
      choose(KebriCommand::UnlockAll, argument);
    } else if (argument == "--list-outputs") {
      choose(KebriCommand::ListOutputs, argument);
    } else if (argument == "--foreground") {
      // Chooses no command, so it can stand before or after the song.
      parsed.foreground = true;
    } else if (argument == "--volume" || argument.substr(0, 9) == "--volume=") {
      choose(KebriCommand::Volume, argument);
      const int value = WholeNumber(operand(9));
      if (value < 0 || value > 100) parsed.error = "--volume takes a percentage from 0 to 100";
      parsed.volume = value;
    } else if (argument == "--bar" || argument.substr(0, 6) == "--bar=") {
      choose(KebriCommand::Bar, argument);
      std::string_view number = operand(6);
      parsed.barRelative = !number.empty() && (number[0] == '+' || number[0] == '-');
      const bool negative = !number.empty() && number[0] == '-';
      // The sign has to go before the number is read, because from_chars takes no plus. It also
      // makes a second sign fail: "+-4" leaves "-4", which is below zero.
      if (parsed.barRelative) number.remove_prefix(1);
      const int value = WholeNumber(number);
      // A move may be 0 but an absolute bar may not: "+0" is accepted and "0" is refused. A lone
      // "+" leaves no digits and is refused as well.
      if (value < 0 || value > 9999 || (!parsed.barRelative && value < 1))
        parsed.error = "--bar takes a bar from 1, or +N / -N bars from the one playing";
      // "-4" is stored as -4 and "+4" as 4, both with barRelative set; "4" is stored as 4 without
      // it.
      parsed.bar = negative ? -value : value;
    } else if (!argument.empty() && argument[0] == '-') {
      // Has to come after all the known options, and before the song, so that a mistyped option is
      // not taken for a file name.
      parsed.error = "\"" + std::string(argument) + "\": unknown option";
    } else if (parsed.song.empty()) {
      choose(KebriCommand::Play, argument);
      parsed.song = argument;
    } else {
      parsed.error = "one song at a time";
    }
  }
  parsed.command = command.value_or(KebriCommand::Usage);
  // Checked only now because these options may come before the song. An earlier error is kept, as
  // it names the argument that caused it.
  if (parsed.error.empty() && parsed.command != KebriCommand::Play &&
      (parsed.outA || parsed.outB || parsed.foreground))
    parsed.error = "--out=, --out-b= and --foreground go with a song";
  return parsed;
}

std::string KebriUsage() {
  return "Usage: kebri SONG [--out=OUTPUT] [--out-b=OUTPUT] [--foreground]\n"
         "       kebri --status | --pause | --continue | --volume N | --bar N|+N|-N\n"
         "       kebri --unlock-all | --stop\n"
         "       kebri --list-outputs | --help\n"
         "\n"
         "kebri plays a song in the background, over and over, and returns to the\n"
         "shell. It plays Standard MIDI Files (SMF, format 0 or 1) and the PC-98\n"
         "sequencer's songs (RCP, R36, G18, G36), known by their first bytes. A\n"
         "running tavlo finds it and sends through it. A new song replaces the one\n"
         "playing.\n"
         "\n"
         "  SONG            start playing SONG (ports A and B: the port meta event,\n"
         "                  or the track's port)\n"
         "  --out=OUTPUT    port A's output (default: the first hardware MIDI port,\n"
         "                  else the built-in synthesizer)\n"
         "  --out-b=OUTPUT  port B's output (default: none; port B's events are dropped)\n"
         "  --foreground    play in the foreground until stopped\n"
         "  --status        show the song, bar, tempo, volume, whether it is paused,\n"
         "                  and the values locked against the song\n"
         "  --pause         pause (every sounding note is ended)\n"
         "  --continue      continue where it paused\n"
         "  --volume N      play at N percent (0-100) of the song's channel volumes\n"
         "  --bar N         go to bar N (+N, -N: that many bars on or back); the\n"
         "                  module first gets the state the song has there\n"
         "  --unlock-all    let the song change every value tavlo locked (XFER+f.1)\n"
         "  --stop          stop playing (all notes off)\n"
         "  --list-outputs  list the MIDI outputs there are, and end\n"
         "  --help          this text\n"
         "\n" +
         std::string(host::outputs::kOutputFormsHelp);
}

}  // namespace tavlo::player
