// The program's options, one table for every host: the window game's command line, the replay
// runner's, and any other host that takes its choices another way (such as parameters of an
// address). Each option is applied by its name and value into a plain RunOverrides; each host
// takes only the groups of options it honours, so one it would ignore is an unknown option.
//
// Options choose how the game starts and how the host shows it; none changes what the game
// draws into its screen memory, plays or writes.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"
#include "console/look.h"
#include "console/type_ahead.h"

namespace morbi {

/// What one run asks for: its command line or its page's address. Nothing here is remembered.
struct RunOverrides {
  bool help = false;
  bool version = false;
  bool lesson = false;                  // straight to the lesson after the title page
  bool lab = false;                     // the observer lab instead of the game
  bool no_march = false;                // the march skipped as if a key had been typed ahead
  std::optional<std::string> clock;     // "HH:MM:SS": the time of day the start-up reads
  std::optional<TypeAhead> type_ahead;  // keys typed while a moment passes: kept or dropped
  std::optional<bool> ask_board_reset;  // --board-reset ask (true) or never (false)
  std::optional<bool> lab_f_to_menu;    // --lab-f menu (true) or ask (false); else the host's way
  LookOverrides look;                   // how the host shows the game

  /// How the program starts, with the reset question asked unless this run or the remembered
  /// choice (a teacher's) says never.
  StartChoices start(std::optional<bool> remembered_ask_board_reset = std::nullopt) const;
  /// The same where F in the lab goes back to its menu unless --lab-f says (the page's way).
  StartChoices start_in_page() const;
};

/// The groups of options a host may honour.
enum class OptionGroup : unsigned {
  Terminal = 1u << 0,   // --help, --version: a program started from a terminal
  Start = 1u << 1,      // --lesson, --lab, --lab-f, --clock, --no-march, --board-reset
  Palette = 1u << 2,    // --palette
  Captions = 1u << 3,   // --captions, --lang
  TypeAhead = 1u << 4,  // --type-ahead
  Window = 1u << 5,     // --fullscreen, --window, --scale
  Sound = 1u << 6,      // --mute
};
constexpr OptionGroup operator|(OptionGroup a, OptionGroup b) {
  return static_cast<OptionGroup>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(OptionGroup set, OptionGroup group) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(group)) != 0;
}
/// Every option: the window game honours them all.
inline constexpr OptionGroup kEveryOption = OptionGroup::Terminal | OptionGroup::Start | OptionGroup::Palette |
                                            OptionGroup::Captions | OptionGroup::TypeAhead | OptionGroup::Window |
                                            OptionGroup::Sound;
/// The replay runner's: how the game starts and the pictures' palette. Its pictures are the
/// screen's own pixels, it has no sound, it writes the captions in both languages, and its keys
/// come at the waits for input, so none is typed ahead while a moment passes.
inline constexpr OptionGroup kReplayOptions = OptionGroup::Terminal | OptionGroup::Start | OptionGroup::Palette;
/// The page's: all but the terminal's and the window's. The browser sizes the page and makes it
/// full screen (F11), and nobody reads a help; ?mute is the page's own to honour (its sound
/// starts off, as after F10 or the bar's button).
inline constexpr OptionGroup kPageOptions =
    OptionGroup::Start | OptionGroup::Palette | OptionGroup::Captions | OptionGroup::TypeAhead | OptionGroup::Sound;

/// A bad option or value; the message names it ("--scale '0' is not ...").
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One option: its long name without "--", an optional one-letter form, the name of its value
/// (empty for an option without one), the help line, and what it does with its value.
struct OptionSpec {
  std::string_view name;
  char letter = 0;
  std::string_view value_name;
  std::string_view help;
  std::function<void(std::string_view value)> apply;
};

inline constexpr int kSmallestScale = 1;
inline constexpr int kLargestScale = 8;

/// The program's options of the groups a host honours, writing into `into`.
std::vector<OptionSpec> program_option_specs(RunOverrides& into, OptionGroup honoured = kEveryOption);

/// Applies the option of that long name (as a host without a command line gets them); throws
/// OptionError for an unknown name, a missing value or a bad one.
void apply_option(const std::vector<OptionSpec>& specs, std::string_view name, std::optional<std::string_view> value);

/// Reads a command line against the table: "--name VALUE", "--name=VALUE", "-x", "-x VALUE".
/// Throws OptionError naming the first bad argument. A repeated option: the last one wins.
void parse_command_line(const std::vector<OptionSpec>& specs, int argc, const char* const* argv);

/// The help lines of the table, one option a line, aligned.
std::string option_help(const std::vector<OptionSpec>& specs);

/// "HH:MM:SS" with hours below 24 and minutes and seconds below 60.
bool valid_clock(std::string_view clock);

/// The program's name and version, e.g. "morbilantesca 0.1.0".
std::string version_line(std::string_view program);

/// How a program answers its command line: its name (the first word of a bad option's line and
/// of the version line), the usage's first lines before the options' help, and the exit status
/// after a bad option.
struct CommandLineAnswers {
  std::string_view program;
  std::string_view usage_head;
  int bad_status = 2;
};

/// The usage: its first lines, then the options' help.
std::string usage_text(const CommandLineAnswers& answers, const std::vector<OptionSpec>& specs);

/// Reads the command line by `specs`, then runs `check`, which throws OptionError for an option
/// missing or at odds with another (not run after --help or --version). Answers --help with the
/// usage on `out`, else --version with the version line on `out`, and a bad option with the
/// program's name and what is wrong, then the usage, on `err`; returns the status to end with
/// then (0, 0, bad_status), nothing when the program goes on. `help` and `version` are the flags
/// the table's --help and --version set.
std::optional<int> answer_command_line(const CommandLineAnswers& answers, const std::vector<OptionSpec>& specs,
                                       const bool& help, const bool& version, int argc, const char* const* argv,
                                       const std::function<void()>& check, std::ostream& out, std::ostream& err);

/// Applies the options of a program started without a command line, from its address's
/// parameters as the page hands them over ("?clock=10:20:30" as "--clock", "10:20:30"; "?lesson"
/// as "--lesson"): a value is the argument after a name unless that is another name. One that is
/// not understood is left out, with a line on `err` naming it as the address spells it
/// ("morbilantesca: ?clock=25:00:00 is left out (...)", a long name or value cut), and the game
/// goes on without it.
void answer_address_options(std::string_view program, const std::vector<OptionSpec>& specs, int argc,
                            const char* const* argv, std::ostream& err);

}  // namespace morbi
