/*
 * Turns command-line words, or a page address's parameters, into the settings a run starts with. A
 * table of options is built over one RunOverrides, each entry holding a function that writes its
 * own field there. Two readers walk argv against that table, one stopping at the first bad option
 * and the other reporting it and going on, and both hand each option to apply_option. The help
 * text is laid out from the same table, so an option left out of it is neither accepted nor shown.
 * Once the words are read, the RunOverrides yields the StartChoices, filling the gaps with
 * remembered or default values.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <sstream>
#include <utility>

#ifndef MORBI_VERSION
// Must stay a string literal or something else that can be appended to a std::string, since
// version_line joins it with +.
#define MORBI_VERSION "unknown"
#endif

namespace morbi {
namespace {

std::string quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

// from_chars stops at the first character that is no digit and still reports success, so the end
// pointer is compared too: "3x" reads 3 but stops at the x and is refused. A number too large for
// int comes back as an error, and blanks or a plus sign in front are not accepted.
int parse_scale(std::string_view value) {
  int n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || error != std::errc{} || end != value.data() + value.size() || n < kSmallestScale ||
      n > kLargestScale)
    throw OptionError("--scale " + quoted(value) + " is not a whole number from " + std::to_string(kSmallestScale) +
                      " to " + std::to_string(kLargestScale));
  return n;
}

// The pointer goes into the caller's vector, so it holds only while that vector is neither changed
// nor destroyed. Null means no such name.
const OptionSpec* find_spec(const std::vector<OptionSpec>& specs, std::string_view name) {
  const auto it = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
  return it == specs.end() ? nullptr : &*it;
}

// Options without a short form have letter 0. A two-character argument never carries a 0 as its
// second character, so they cannot be matched by accident.
const OptionSpec* find_letter(const std::vector<OptionSpec>& specs, char letter) {
  const auto it = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.letter == letter; });
  return it == specs.end() ? nullptr : &*it;
}

std::string spelled(const OptionSpec& spec) { return "--" + std::string(spec.name); }

}  // namespace

// The length is checked first, which makes the fixed positions below safe to index. 23:59:59
// passes; 24:00:00 and 9:05:00 do not.
bool valid_clock(std::string_view c) {
  if (c.size() != 8 || c[2] != ':' || c[5] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (c[i] < '0' || c[i] > '9') return false;
  const int hours = (c[0] - '0') * 10 + (c[1] - '0');
  const int minutes = (c[3] - '0') * 10 + (c[4] - '0');
  const int seconds = (c[6] - '0') * 10 + (c[7] - '0');
  return hours < 24 && minutes < 60 && seconds < 60;
}

std::string version_line(std::string_view program) { return std::string(program) + " " + MORBI_VERSION; }

StartChoices RunOverrides::start(std::optional<bool> remembered_ask_board_reset) const {
  StartChoices start;
  start.lesson_only = lesson;
  start.skip_march = no_march;
  start.lab = lab;
  // The run's own option wins, then the remembered setting, then asking.
  start.ask_board_reset = ask_board_reset.value_or(remembered_ask_board_reset.value_or(true));
  start.lab_f_to_menu = lab_f_to_menu.value_or(false);
  return start;
}

// Differs from start() only in what F in the lab does when --lab-f was not given: here it goes
// back to the menu.
StartChoices RunOverrides::start_in_page() const {
  StartChoices choices = start();
  choices.lab_f_to_menu = lab_f_to_menu.value_or(true);
  return choices;
}

// The functions in the result keep a reference to o, so o must outlive the specs and stay where it
// is. Parsing with them changes o directly.
std::vector<OptionSpec> program_option_specs(RunOverrides& o, OptionGroup honoured) {
  using G = OptionGroup;
  const std::pair<OptionGroup, OptionSpec> every[] = {
      {G::Terminal, {"help", 'h', "", "show this help and end", [&o](std::string_view) { o.help = true; }}},
      {G::Terminal,
       {"version", 'V', "", "show the name and version and end", [&o](std::string_view) { o.version = true; }}},
      {G::Start,
       {"lesson", 0, "", "straight to the lesson after the title page", [&o](std::string_view) { o.lesson = true; }}},
      {G::Start,
       {"lab", 0, "", "the observer lab: what each output tells, the estimator's speed",
        [&o](std::string_view) { o.lab = true; }}},
      {G::Start,
       {"lab-f", 0, "ask|menu",
        "F in the lab: asks before leaving it, or goes back to its menu\n"
        "(by default ask; in the page, where leaving ends the page, menu)",
        [&o](std::string_view v) {
          if (v != "ask" && v != "menu") throw OptionError("--lab-f " + quoted(v) + " is not ask or menu");
          o.lab_f_to_menu = v == "menu";
        }}},
      {G::Start,
       {"clock", 0, "HH:MM:SS", "the time of day for the tests' draws: same clock, same runs",
        [&o](std::string_view v) {
          if (!valid_clock(v)) throw OptionError("--clock " + quoted(v) + " is not a time HH:MM:SS");
          // A copy, so the clock does not depend on how long the argument's text lives.
          o.clock = std::string(v);
        }}},
      {G::Start,
       {"no-march", 0, "", "skip the title march (the title page is still shown)",
        [&o](std::string_view) { o.no_march = true; }}},
      {G::Window, {"fullscreen", 0, "", "start full screen", [&o](std::string_view) { o.look.fullscreen = true; }}},
      {G::Window, {"window", 0, "", "start in a window", [&o](std::string_view) { o.look.fullscreen = false; }}},
      {G::Window,
       {"scale", 0, "N", "a window of N x 320x240 pixels, N from 1 to 8",
        [&o](std::string_view v) { o.look.scale = parse_scale(v); }}},
      {G::Sound, {"mute", 0, "", "no sound; the game keeps its pace", [&o](std::string_view) { o.look.mute = true; }}},
      {G::Palette,
       {"palette", 0, "standard|bright", "the colours; bright for a projector (F12 switches)",
        [&o](std::string_view v) {
          const std::optional<Palette> palette = palette_named(v);
          if (!palette) throw OptionError("--palette " + quoted(v) + " is not standard or bright");
          o.look.palette = palette;
        }}},
      {G::Captions,
       {"captions", 0, "off|it|en",
        "captions under the picture: off, Italian or English (F1 switches);\n"
        "by default F1's last choice, else --lang",
        [&o](std::string_view v) {
          o.look.captions = caption_choice_named(v);
          if (!o.look.captions) throw OptionError("--captions " + quoted(v) + " is not off, it or en");
        }}},
      {G::Captions,
       {"lang", 0, "it|en",
        "the captions' language unless --captions or F1 chose;\n"
        "by default the desktop's (Italian for an Italian locale, else English)",
        [&o](std::string_view v) {
          o.look.lang = caption_choice_named(v);
          if (!o.look.lang || *o.look.lang == CaptionChoice::Off) {
            // "off" is a caption choice but no language, and it has been stored by now. It is
            // cleared because answer_address_options carries on after the error and would
            // otherwise leave Off as the language.
            o.look.lang.reset();
            throw OptionError("--lang " + quoted(v) + " is not it or en");
          }
        }}},
      {G::TypeAhead,
       {"type-ahead", 0, "keep|drop",
        "keys typed during the march, a run or the lesson's talk: kept for the\n"
        "pauses that follow (the game's own way), or dropped with a blip",
        [&o](std::string_view v) {
          // Checked in a local first, so a refused word leaves an earlier choice as it was.
          const std::optional<TypeAhead> choice = type_ahead_named(v);
          if (!choice) throw OptionError("--type-ahead " + quoted(v) + " is not keep or drop");
          o.type_ahead = choice;
        }}},
      {G::Start,
       {"board-reset", 0, "ask|never",
        "the closing menu's question whether to reset the leaderboard: asked,\n"
        "or never asked and answered no (for a class's shared board)",
        [&o](std::string_view v) {
          if (v != "ask" && v != "never") throw OptionError("--board-reset " + quoted(v) + " is not ask or never");
          o.ask_board_reset = v == "ask";
        }}},
  };
  std::vector<OptionSpec> specs;
  // Table order is kept, and it is the order of the help. An option whose group is not honoured is
  // then unknown to both readers.
  for (const auto& [group, spec] : every)
    if (has(honoured, group)) specs.push_back(spec);
  return specs;
}

// A missing value and an empty one differ: "--clock=" arrives as an empty value and is refused by
// the clock's own check, while "--clock" as the last word lacks one.
void apply_option(const std::vector<OptionSpec>& specs, std::string_view name, std::optional<std::string_view> value) {
  const OptionSpec* spec = find_spec(specs, name);
  if (!spec) throw OptionError("unknown option " + quoted("--" + std::string(name)));
  if (spec->value_name.empty() && value) throw OptionError(spelled(*spec) + " takes no value");
  if (!spec->value_name.empty() && !value)
    throw OptionError(spelled(*spec) + " needs a value " + std::string(spec->value_name));
  spec->apply(value.value_or(""));
}

void parse_command_line(const std::vector<OptionSpec>& specs, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const OptionSpec* spec = nullptr;
    std::optional<std::string_view> value;
    // A bare "--" is too short for this branch and ends up as an unexpected argument.
    if (arg.starts_with("--") && arg.size() > 2) {
      std::string_view name = arg.substr(2);
      // Only the first = separates, so a value may itself contain one.
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      spec = find_spec(specs, name);
      if (!spec) throw OptionError("unknown option " + quoted(arg));
    } else if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
      spec = find_letter(specs, arg[1]);
      if (!spec) throw OptionError("unknown option " + quoted(arg));
    } else {
      throw OptionError("unexpected argument " + quoted(arg));
    }
    if (!spec->value_name.empty() && !value) {
      if (i + 1 >= argc) throw OptionError(spelled(*spec) + " needs a value " + std::string(spec->value_name));
      // The next word is taken whatever it looks like: "--clock --lesson" offers "--lesson" as the
      // time, which is refused.
      value = std::string_view(argv[++i]);
    }
    // Goes by the long name even when a letter was typed; a switch given as "--mute=1" is refused
    // there.
    apply_option(specs, spec->name, value);
  }
}

std::string option_help(const std::vector<OptionSpec>& specs) {
  std::vector<std::string> heads;
  std::size_t widest = 0;
  for (const OptionSpec& s : specs) {
    // "-h, " and the four blanks are equally wide, so the long names line up.
    std::string head = s.letter ? std::string("-") + s.letter + ", " : "    ";
    head += spelled(s);
    if (!s.value_name.empty()) head += " " + std::string(s.value_name);
    widest = std::max(widest, head.size());
    heads.push_back(std::move(head));
  }
  std::ostringstream out;
  // A help of several lines goes on under its first line.
  const std::string indent = "\n" + std::string(2 + widest + 2, ' ');
  for (std::size_t i = 0; i < specs.size(); ++i) {
    std::string help(specs[i].help);
    // The search resumes after the inserted indent, which itself begins with a line end; resuming
    // at the same place would find it again without end.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + indent.size()))
      help.replace(at, 1, indent);
    // The widest head gets 2 blanks after it and a head 5 characters shorter gets 7, so each help
    // starts at column 2 + widest + 2, as the indent assumes.
    out << "  " << heads[i] << std::string(widest - heads[i].size() + 2, ' ') << help << "\n";
  }
  return out.str();
}

std::string usage_text(const CommandLineAnswers& answers, const std::vector<OptionSpec>& specs) {
  return std::string(answers.usage_head) + option_help(specs);
}

// Nothing returned means the program should go on; otherwise the number is its exit status. help
// and version are references because parsing sets the flags behind them during this call; copies
// would still hold the old values.
std::optional<int> answer_command_line(const CommandLineAnswers& answers, const std::vector<OptionSpec>& specs,
                                       const bool& help, const bool& version, int argc, const char* const* argv,
                                       const std::function<void()>& check, std::ostream& out, std::ostream& err) {
  try {
    parse_command_line(specs, argc, argv);
    // The extra check is skipped when only help or version is wanted, and its OptionError is
    // reported like a parsing one. A bad option beats help: "--help --bogus" ends with the bad
    // status.
    if (!help && !version && check) check();
  } catch (const OptionError& e) {
    err << answers.program << ": " << e.what() << "\n" << usage_text(answers, specs);
    return answers.bad_status;
  }
  if (help) {
    out << usage_text(answers, specs);
    return 0;
  }
  if (version) {
    out << version_line(answers.program) << "\n";
    return 0;
  }
  return std::nullopt;
}

namespace {

// A parameter as the line about it shows it.
std::string shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

}  // namespace

// Long names only, with or without the dashes, and the value as a separate word: "--clock 10:20:30
// --lesson" sets the clock, then the lesson. An = is not split off here.
void answer_address_options(std::string_view program, const std::vector<OptionSpec>& specs, int argc,
                            const char* const* argv, std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    std::optional<std::string_view> value;
    // A following word that starts with -- is the next option, so "--lesson --lab" is two
    // switches.
    if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) value = argv[++i];
    const std::string_view name = option.starts_with("--") ? option.substr(2) : option;
    try {
      apply_option(specs, name, value);
    } catch (const OptionError& e) {
      err << program << ": ?" << shortened(name) << (value ? "=" + shortened(*value) : "") << " is left out ("
          << e.what() << ")\n";
    }
  }
}

}  // namespace morbi
