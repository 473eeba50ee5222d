// morbilantesca-replay: plays the game on the script host from a key script, writing a picture
// and a text dump at every wait for input and a log of the tones.
//
//   morbilantesca-replay --keys FILE --clock HH:MM:SS --dir DIR [--out OUT] [--ahead KEYS]
//                        [--snapshot SECONDS]...
//
// Without --out nothing but the game's own files is written: a replay run for its leaderboard
// file alone spends no time on pictures.
//
// Exit status: 0 when the program ends, 3 when the key script runs out (every output written),
// 2 for bad arguments, 1 for any other failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "app/program_state.h"
#include "console/console.h"
#include "console/script/script_host.h"
#include "platform/file_places.h"

namespace {
namespace fs = std::filesystem;

constexpr int kEnded = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kScriptExhausted = 3;

const char* const kUsage =
    "usage: morbilantesca-replay --keys FILE --clock HH:MM:SS --dir DIR [--out OUT] [--ahead KEYS]\n"
    "                            [--snapshot SECONDS]...\n"
    "  --keys FILE   key script: words typed as they stand, <Enter> <Backspace> <Esc> <Tab> <Space>\n"
    "                <F1>..<F10> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>\n"
    "  --clock       the time of day the game reads\n"
    "  --dir DIR     the game's current folder (leaderboard; pictures looked for here first)\n"
    "  --out OUT     where NNNN.png, NNNN.txt and tones.txt are written (created if missing);\n"
    "                without it no picture, text dump or tone log is written\n"
    "  --ahead KEYS  keys already typed when the game starts, in the key-script form\n"
    "  --snapshot S  also write the screen as it stands at S seconds of game time (at-SSSS.SS.png;\n"
    "                needs --out)\n";

// What the command line gave, still unconverted except for the snapshot times. An empty string
// stands for an option that was not given. The snapshots keep the order of the command line until
// run sorts them.
struct Arguments {
  std::string keys_file;
  std::string clock;
  std::string dir;
  std::string out;
  std::string ahead;
  std::vector<double> snapshots_s;
};

// Not derived from std::exception, so run needs a handler of its own for it beside the one for
// std::invalid_argument.
struct BadArguments {
  std::string message;
};

// The length is checked first, so every fixed index below is in range. Both digits of each field
// are required: 09:05:00 passes, 9:05:00 fails on its length and 24:00:00 on its hour.
bool valid_clock(const std::string& c) {
  if (c.size() != 8 || c[2] != ':' || c[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (c[static_cast<std::size_t>(i)] < '0' || c[static_cast<std::size_t>(i)] > '9') return false;
  const int hours = (c[0] - '0') * 10 + (c[1] - '0');
  const int minutes = (c[3] - '0') * 10 + (c[4] - '0');
  const int seconds = (c[6] - '0') * 10 + (c[7] - '0');
  return hours < 24 && minutes < 60 && seconds < 60;
}

// Options may come in any order, because what is missing or does not fit together is checked only
// after the loop. A repeated option keeps its last value, except --snapshot, which adds one each
// time. The word after an option is taken as its value even when it begins with dashes.
Arguments parse_arguments(int argc, char** argv) {
  Arguments a;
  bool have_clock = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    std::string* target = nullptr;
    if (option == "--keys") target = &a.keys_file;
    else if (option == "--clock") target = &a.clock, have_clock = true;
    else if (option == "--dir") target = &a.dir;
    else if (option == "--out") target = &a.out;
    else if (option == "--ahead") target = &a.ahead;
    else if (option == "--snapshot") {
      if (i + 1 >= argc) throw BadArguments{option + " needs a value"};
      const std::string value = argv[++i];
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // The whole word has to be a number: 1.5 passes, while 1.5s leaves end at the s. An empty
      // value would leave end at the terminator and look fully read, so it is tested apart. The
      // negated comparison turns away NaN as well as negatives, and the upper limit also stops
      // infinity.
      if (value.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e6)
        throw BadArguments{"--snapshot '" + value + "' is not a number of seconds"};
      a.snapshots_s.push_back(seconds);
      // The value is already consumed here, and target is still null, so the shared assignment
      // below must be skipped.
      continue;
    } else throw BadArguments{"unknown argument '" + option + "'"};
    if (i + 1 >= argc) throw BadArguments{option + " needs a value"};
    *target = argv[++i];
  }
  if (a.keys_file.empty()) throw BadArguments{"--keys is missing"};
  if (a.dir.empty()) throw BadArguments{"--dir is missing"};
  if (a.out.empty() && !a.snapshots_s.empty()) throw BadArguments{"--snapshot needs --out"};
  // The flag tells an absent --clock from an empty one, which goes on to valid_clock and is
  // reported as a malformed time.
  if (!have_clock) throw BadArguments{"--clock is missing"};
  if (!valid_clock(a.clock)) throw BadArguments{"--clock '" + a.clock + "' is not a time HH:MM:SS"};
  return a;
}

int run(int argc, char** argv) {
  Arguments args;
  morbi::ScriptOptions options;
  try {
    args = parse_arguments(argc, argv);
    std::ifstream in(args.keys_file, std::ios::binary);
    if (!in) throw BadArguments{"cannot read the key script '" + args.keys_file + "'"};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw BadArguments{"cannot read the key script '" + args.keys_file + "'"};
    options.keys = morbi::parse_key_script(text.str());
    // Parsed inside the same try as the key file, so a std::invalid_argument from either ends with
    // the usage text and status 2.
    options.ahead = morbi::parse_key_script(args.ahead);
  } catch (const BadArguments& e) {
    std::cerr << "morbilantesca-replay: " << e.message << "\n" << kUsage;
    return kBadArguments;
  } catch (const std::invalid_argument& e) {
    std::cerr << "morbilantesca-replay: " << e.what() << "\n" << kUsage;
    return kBadArguments;
  }

  std::error_code ec;
  const fs::path dir = fs::absolute(args.dir, ec);
  if (ec || !fs::is_directory(dir)) {
    std::cerr << "morbilantesca-replay: --dir '" << args.dir << "' is not a folder\n" << kUsage;
    return kBadArguments;
  }
  options.clock = args.clock;
  // This overload of absolute throws on failure, which main turns into status 1. Without --out,
  // out_dir keeps its default.
  if (!args.out.empty()) options.out_dir = fs::absolute(args.out);
  options.snapshots_s = args.snapshots_s;
  std::sort(options.snapshots_s.begin(), options.snapshots_s.end());

  // The pictures: the game's folder first, then the build's or installed ones, found as the
  // window game finds them; the leaderboard always in the game's folder.
  morbi::PlaceInputs inputs = morbi::this_process_place_inputs();
  inputs.current_dir = dir;
  options.places.picture_dirs = {dir};
  for (const fs::path& other : {inputs.executable_dir, inputs.share_dir})
    if (!other.empty()) options.places.picture_dirs.push_back(other);
  options.places.data_dir = dir;
  options.reports_on_stderr = true;

  // Each object is built on the one before, so this order must stay. The host stands outside the
  // try because the handler below still asks it for the number of waits.
  morbi::ScriptHost host(options);
  morbi::Console con(host);
  morbi::Program p(con);
  try {
    // The normal end arrives as a ProgramEnd exception, so a plain return from this call counts as
    // a failure.
    morbi::program_entry(p);
  } catch (const morbi::ProgramEnd&) {
    return kEnded;
  } catch (const morbi::ScriptExhausted&) {
    std::cerr << "morbilantesca-replay: the key script ran out after " << host.input_waits() << " waits for input\n";
    return kScriptExhausted;
  }
  std::cerr << "morbilantesca-replay: the program returned without ending\n";
  return kFailed;
}

}  // namespace

// Last resort for whatever run does not handle itself, such as a filesystem error. Both handlers
// fall through to the failure status.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "morbilantesca-replay: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "morbilantesca-replay: unexpected failure\n";
  }
  return kFailed;
}
