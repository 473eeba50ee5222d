// morbilantesca-replay: plays the game on the script host from a key script, writing a picture,
// a text dump and the caption at every wait for input and a log of the tones.
//
//   morbilantesca-replay --keys FILE --clock HH:MM:SS --dir DIR [--out OUT] [--ahead KEYS]
//                        [--snapshot SECONDS]... [the game's options: --lesson, --lab, --palette, ...]
//
// Only the game's options that choose something here are taken: the window's size, full screen,
// sound and captions are unknown options (the pictures are the screen's own pixels, there is no
// sound to mute, and the captions are written in both languages).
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
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/options.h"
#include "app/program_run.h"
#include "app/program_state.h"
#include "hosts/desktop/desktop_main.h"
#include "hosts/script/script_host.h"
#include "platform/file_places.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"

namespace {
namespace fs = std::filesystem;

constexpr int kEnded = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
// A key script of a whole game is under a kilobyte; one larger than this is no key script.
constexpr std::size_t kLargestKeyScript = 1u << 20;
constexpr int kScriptExhausted = 3;

const char* const kUsageHead =
    "usage: morbilantesca-replay --keys FILE --clock HH:MM:SS --dir DIR [--out OUT] [--ahead KEYS]\n"
    "                            [--snapshot SECONDS]... [OPTION]...\n"
    "Plays the game from a key script, writing the screen at every wait for input;\n"
    "the captions are written in both languages beside each wait's screen.\n";

struct Arguments {
  std::string keys_file;
  std::string dir;
  std::string out;
  std::string ahead;
  std::vector<double> snapshots_s;
  morbi::RunOverrides program;
};

struct BadArguments {
  std::string message;
};

// The key script, read by the rules of every file the game reads (a link of another account
// is not followed, a pipe, a device or a file of the kernel's is not read) up to its cap.
std::string read_key_script(const std::string& file) {
  morbi::platform::OpenRules rules;
  rules.others_files = true;  // the developer names the script
  rules.largest = kLargestKeyScript;
  std::error_code ec;
  std::optional<std::string> text = morbi::platform::read_checked(file, rules, ec);
  if (!text && ec == morbi::platform::FileRefusal::TooLarge)
    throw BadArguments{"the key script '" + file + "' is larger than " + std::to_string(kLargestKeyScript >> 20) +
                       " MiB: no key script is that long"};
  if (!text) throw BadArguments{"cannot read the key script '" + file + "' (" + ec.message() + ")"};
  return std::move(*text);
}

// The runner's own options, then those of the program's it honours.
std::vector<morbi::OptionSpec> runner_specs(Arguments& a) {
  std::vector<morbi::OptionSpec> specs = {
      {"keys", 0, "FILE",
       "key script: words typed as they stand, <Enter> <Backspace> <Esc> <Tab>\n"
       "<Space> <F1>..<F10> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>",
       [&a](std::string_view v) { a.keys_file = v; }},
      {"dir", 0, "DIR", "the game's current folder (leaderboard; pictures looked for here first)",
       [&a](std::string_view v) { a.dir = v; }},
      {"out", 0, "OUT",
       "where NNNN.png, NNNN.txt and tones.txt are written (created if missing);\n"
       "without it no picture, text dump or tone log is written",
       [&a](std::string_view v) { a.out = v; }},
      {"ahead", 0, "KEYS", "keys already typed when the game starts, in the key-script form",
       [&a](std::string_view v) { a.ahead = v; }},
      {"snapshot", 0, "S", "also write the screen as it stands at S seconds of game time",
       [&a](std::string_view v) {
         const std::string value(v);
         char* end = nullptr;
         const double seconds = std::strtod(value.c_str(), &end);
         if (value.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e6)
           throw morbi::OptionError("--snapshot '" + value + "' is not a number of seconds");
         a.snapshots_s.push_back(seconds);
       }},
  };
  for (morbi::OptionSpec& spec : morbi::program_option_specs(a.program, morbi::kReplayOptions))
    specs.push_back(std::move(spec));
  return specs;
}

// The options the runner cannot go without, and those that need another.
void check_arguments(const Arguments& a) {
  if (a.keys_file.empty()) throw morbi::OptionError("--keys is missing");
  if (a.dir.empty()) throw morbi::OptionError("--dir is missing");
  if (a.out.empty() && !a.snapshots_s.empty()) throw morbi::OptionError("--snapshot needs --out");
  // The runner's pictures are the same at every run: it never reads the wall clock.
  if (!a.program.clock) throw morbi::OptionError("--clock is missing");
}

const morbi::CommandLineAnswers kAnswers{"morbilantesca-replay", kUsageHead, kBadArguments};

std::string usage(const std::vector<morbi::OptionSpec>& specs) { return morbi::usage_text(kAnswers, specs); }

int run(int argc, char** argv) {
  Arguments args;
  const std::vector<morbi::OptionSpec> specs = runner_specs(args);
  if (const std::optional<int> answered = morbi::answer_command_line(
          kAnswers, specs, args.program.help, args.program.version, argc, argv, [&args] { check_arguments(args); },
          std::cout, std::cerr))
    return *answered;
  morbi::ScriptOptions options;
  try {
    options.keys = morbi::parse_key_script(read_key_script(args.keys_file));
    options.ahead = morbi::parse_key_script(args.ahead);
  } catch (const BadArguments& e) {
    std::cerr << "morbilantesca-replay: " << e.message << "\n" << usage(specs);
    return kBadArguments;
  } catch (const std::invalid_argument& e) {
    std::cerr << "morbilantesca-replay: " << e.what() << "\n" << usage(specs);
    return kBadArguments;
  }

  std::error_code ec;
  const fs::path dir = fs::absolute(args.dir, ec);
  if (ec || !fs::is_directory(dir)) {
    std::cerr << "morbilantesca-replay: --dir '" << args.dir << "' is not a folder\n" << usage(specs);
    return kBadArguments;
  }
  options.clock = *args.program.clock;
  options.palette = args.program.look.palette.value_or(morbi::Palette::Standard);
  if (!args.out.empty()) options.out_dir = fs::absolute(args.out);
  options.snapshots_s = args.snapshots_s;
  std::sort(options.snapshots_s.begin(), options.snapshots_s.end());

  // The pictures: the game's folder first, then the build's or installed ones, found as the
  // window game finds them; the leaderboard always in the game's folder.
  morbi::platform::PlaceInputs inputs = morbi::platform::this_process_place_inputs();
  inputs.current_dir = dir;
  options.places.picture_dirs = {dir};
  for (const fs::path& other : {inputs.executable_dir, inputs.share_dir})
    if (!other.empty()) options.places.picture_dirs.push_back(other);
  options.places.data_dir = dir;
  options.places.own_dir = dir;  // the game's folder is the one running the replay's own
  options.reports_on_stderr = true;

  morbi::ScriptHost host(options);
  morbi::ProgramRun program;
  program.start = args.program.start();
  // As the window game: a result the board did not take is tried once more, then kept.
  program.on_end = [](morbi::Program& p, int) { morbi::keep_unsaved_results(p.con, p.leaderboard); };
  try {
    morbi::run_program(host, program);
    return kEnded;
  } catch (const morbi::ScriptExhausted&) {
    std::cerr << "morbilantesca-replay: the key script ran out after " << host.input_waits() << " waits for input\n";
    return kScriptExhausted;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return morbi::desktop_main("morbilantesca-replay", kFailed, [&] { return run(argc, argv); });
}
