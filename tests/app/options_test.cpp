// The program's options as both programs' command lines and other hosts give them.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "console/caption.h"

namespace morbi {
namespace {

// Turns option words into a RunOverrides and checks the result, the error text, the help and the
// starting choices drawn from it. program_option_specs ties a list of specs to one RunOverrides,
// and parse_command_line, apply_option and the two answering functions then write through that
// list. The RunOverrides must therefore exist before its specs and last as long as they are used.
// Later tests pass a group of options as well, which limits what a host accepts and offers. The
// helper here puts a program name in front, as a real argument list has one.
RunOverrides parsed(std::vector<const char*> args) {
  args.insert(args.begin(), "morbilantesca");
  RunOverrides o;
  parse_command_line(program_option_specs(o), static_cast<int>(args.size()), args.data());
  return o;
}

// Gives the message of the OptionError, or a fixed text when nothing was thrown, so input accepted
// by mistake shows up as a plain difference between strings.
std::string error_of(std::vector<const char*> args) {
  try {
    parsed(std::move(args));
  } catch (const OptionError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(Options, NoArgumentsChooseNothing) {
  const RunOverrides o = parsed({});
  EXPECT_FALSE(o.help || o.version || o.lesson || o.lab || o.no_march || o.look.mute);
  // These are optionals, tested for having been set at all. A choice of false, as --window makes
  // for fullscreen, would count as set.
  EXPECT_FALSE(o.clock || o.look.fullscreen || o.look.scale || o.look.palette || o.look.captions || o.look.lang ||
               o.type_ahead || o.ask_board_reset);
}

// A value may follow as the next word or after an equals sign; a and b give the same options in
// the two forms and must come out alike.
TEST(Options, EachOptionInBothSpellings) {
  const RunOverrides a = parsed({"--lesson", "--lab", "--clock", "10:20:30", "--no-march", "--fullscreen", "--scale",
                                 "3", "--mute", "--palette", "bright"});
  const RunOverrides b = parsed({"--lesson", "--lab", "--clock=10:20:30", "--no-march", "--fullscreen", "--scale=3",
                                 "--mute", "--palette=bright"});
  for (const RunOverrides& o : {a, b}) {
    EXPECT_TRUE(o.lesson && o.lab && o.no_march && o.look.mute);
    EXPECT_EQ(o.clock, "10:20:30");
    EXPECT_EQ(o.look.fullscreen, true);
    EXPECT_EQ(o.look.scale, 3);
    EXPECT_EQ(o.look.palette, Palette::Bright);
  }
  EXPECT_TRUE(parsed({"-h"}).help);
  EXPECT_TRUE(parsed({"--help"}).help);
  EXPECT_TRUE(parsed({"-V"}).version);
  EXPECT_TRUE(parsed({"--version"}).version);
  // --window is no field of its own: it sets the fullscreen choice to false, which differs from
  // leaving it unset.
  EXPECT_EQ(parsed({"--window"}).look.fullscreen, false);
  EXPECT_EQ(parsed({"--palette", "standard"}).look.palette, Palette::Standard);
  EXPECT_EQ(parsed({"--clock", "23:59:59"}).clock, "23:59:59");
  // 1 and 8 are the ends of the accepted range; 0 and 99 are refused in the test of bad input.
  EXPECT_EQ(parsed({"--scale", "1"}).look.scale, 1);
  EXPECT_EQ(parsed({"--scale", "8"}).look.scale, 8);
  EXPECT_EQ(parsed({"--captions", "off"}).look.captions, CaptionChoice::Off);
  EXPECT_EQ(parsed({"--captions=it"}).look.captions, CaptionChoice::Italian);
  EXPECT_EQ(parsed({"--captions", "en"}).look.captions, CaptionChoice::English);
  EXPECT_EQ(parsed({"--lang", "it"}).look.lang, CaptionChoice::Italian);
  EXPECT_EQ(parsed({"--lang=en"}).look.lang, CaptionChoice::English);
  EXPECT_EQ(parsed({"--type-ahead", "keep"}).type_ahead, TypeAhead::Keep);
  EXPECT_EQ(parsed({"--type-ahead=drop"}).type_ahead, TypeAhead::Drop);
  // ask and never are stored as true and false in one optional, so an option not given stays
  // distinct from both.
  EXPECT_EQ(parsed({"--board-reset", "ask"}).ask_board_reset, true);
  EXPECT_EQ(parsed({"--board-reset=never"}).ask_board_reset, false);
}

// Each later value overwrites the earlier one. --fullscreen and --window count as the same option
// here, because they write the same field.
TEST(Options, TheLastOfARepeatedOptionWins) {
  EXPECT_EQ(parsed({"--fullscreen", "--window"}).look.fullscreen, false);
  EXPECT_EQ(parsed({"--window", "--fullscreen"}).look.fullscreen, true);
  EXPECT_EQ(parsed({"--scale", "2", "--scale", "4"}).look.scale, 4);
  EXPECT_EQ(parsed({"--palette", "bright", "--palette=standard"}).look.palette, Palette::Standard);
  EXPECT_EQ(parsed({"--clock", "01:02:03", "--clock", "04:05:06"}).clock, "04:05:06");
}

TEST(Options, BadInputIsNamed) {
  // An empty value is not a missing one: --clock followed by an empty word is refused for its
  // form, while --clock at the end is told it needs a value. The word after --scale is taken as
  // its value even when it starts with a dash, so -1 is reported as a bad number and not as an
  // unknown option. A lone dash counts as an argument, not an option.
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--clock", "25:00:00"}, "--clock '25:00:00' is not a time HH:MM:SS"},
      {{"--clock", ""}, "--clock '' is not a time HH:MM:SS"},
      {{"--clock", "10:60:00"}, "--clock '10:60:00' is not a time HH:MM:SS"},
      {{"--clock", "1:20:30"}, "--clock '1:20:30' is not a time HH:MM:SS"},
      {{"--clock"}, "--clock needs a value HH:MM:SS"},
      {{"--scale", "0"}, "--scale '0' is not a whole number from 1 to 8"},
      {{"--scale", "99"}, "--scale '99' is not a whole number from 1 to 8"},
      {{"--scale", "2x"}, "--scale '2x' is not a whole number from 1 to 8"},
      {{"--scale", "-1"}, "--scale '-1' is not a whole number from 1 to 8"},
      {{"--palette", "pink"}, "--palette 'pink' is not standard or bright"},
      {{"--captions", "fr"}, "--captions 'fr' is not off, it or en"},
      {{"--captions", ""}, "--captions '' is not off, it or en"},
      {{"--captions", "EN"}, "--captions 'EN' is not off, it or en"},
      {{"--captions"}, "--captions needs a value off|it|en"},
      {{"--lang", "xx"}, "--lang 'xx' is not it or en"},
      {{"--lang", "off"}, "--lang 'off' is not it or en"},
      {{"--lang="}, "--lang '' is not it or en"},
      {{"--lang"}, "--lang needs a value it|en"},
      {{"--type-ahead", "skip"}, "--type-ahead 'skip' is not keep or drop"},
      {{"--type-ahead", "Drop"}, "--type-ahead 'Drop' is not keep or drop"},
      {{"--type-ahead"}, "--type-ahead needs a value keep|drop"},
      {{"--board-reset", "no"}, "--board-reset 'no' is not ask or never"},
      {{"--board-reset="}, "--board-reset '' is not ask or never"},
      {{"--speed"}, "unknown option '--speed'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--lesson=yes"}, "--lesson takes no value"},
      {{"--lab=1"}, "--lab takes no value"},
      {{"lesson"}, "unexpected argument 'lesson'"},
      {{"-"}, "unexpected argument '-'"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(error_of(args), message);
}

// Names are given without their dashes, and nullopt stands for no value. That suits a flag like
// lesson, but throws for palette, which needs one.
TEST(Options, AHostWithoutACommandLineAppliesThemByName) {
  RunOverrides o;
  const std::vector<OptionSpec> specs = program_option_specs(o);
  apply_option(specs, "lesson", std::nullopt);
  apply_option(specs, "clock", "10:20:30");
  apply_option(specs, "palette", "bright");
  EXPECT_TRUE(o.lesson);
  EXPECT_EQ(o.clock, "10:20:30");
  EXPECT_EQ(o.look.palette, Palette::Bright);
  EXPECT_THROW(apply_option(specs, "palette", std::nullopt), OptionError);
  EXPECT_THROW(apply_option(specs, "no-such", std::nullopt), OptionError);
}

// The page's address: each parameter understood is applied, each other one left out with a line
// naming it as the address spells it, and the game goes on with the rest.
TEST(Options, AnAddressLeavesOutOnlyWhatItDoesNotUnderstand) {
  // 50 characters, longer than the message will repeat: it shows the first 40 and then three dots.
  const std::string long_value(50, '1');
  // The parameters come as command-line words: ?lesson=1 arrives as --lesson followed by 1. As
  // lesson takes no value, that parameter is dropped whole and lesson stays false, while the clock
  // after it is still applied.
  const struct {
    std::vector<const char*> args;
    std::optional<std::string> clock;
    bool lesson;
    // Only the beginning of the expected line; empty when nothing should be said.
    std::string said;
  } cases[] = {
      {{"--clock", "10:20:30", "--lesson"}, "10:20:30", true, ""},
      {{"--lesson", "--clock", "25:00:00"}, std::nullopt, true, "morbilantesca: ?clock=25:00:00 is left out ("},
      {{"--lesson", "1", "--clock", "10:20:30"}, "10:20:30", false, "morbilantesca: ?lesson=1 is left out ("},
      {{"--scale", "2", "--lesson"}, std::nullopt, true, "morbilantesca: ?scale=2 is left out (unknown option"},
      {{"--clock"}, std::nullopt, false, "morbilantesca: ?clock is left out (--clock needs a value"},
      {{"--clock", long_value.c_str()},
       std::nullopt,
       false,
       "morbilantesca: ?clock=" + long_value.substr(0, 40) + "... is left out ("},
  };
  for (const auto& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "morbilantesca");
    RunOverrides o;
    std::ostringstream err;
    // With the page's group of options --scale is unknown, so it is left out even though 2 is a
    // good value elsewhere.
    answer_address_options("morbilantesca", program_option_specs(o, kPageOptions), static_cast<int>(args.size()),
                           args.data(), err);
    SCOPED_TRACE(err.str());
    EXPECT_EQ(o.clock, c.clock);
    EXPECT_EQ(o.lesson, c.lesson);
    EXPECT_EQ(err.str().substr(0, c.said.size()), c.said);
    // Needed beside the line above: with nothing expected, that one compares two empty strings and
    // passes whatever was written.
    EXPECT_EQ(err.str().empty(), c.said.empty());
  }
}

TEST(Options, TheHelpListsEveryOptionOnce) {
  RunOverrides o;
  const std::vector<OptionSpec> specs = program_option_specs(o);
  const std::string help = option_help(specs);
  // The space after --lab matters, since --lab alone would also be found at the start of --lab-f
  // and look like a repeat.
  for (const char* head : {"-h, --help", "-V, --version", "--lesson", "--lab ", "--lab-f ask|menu", "--clock HH:MM:SS",
                           "--no-march", "--fullscreen", "--window", "--scale N", "--mute", "--palette standard|bright",
                           "--captions off|it|en", "--lang it|en"}) {
    const std::size_t at = help.find(head);
    ASSERT_NE(at, std::string::npos) << head << "\n" << help;
    // Searching on from one character past the first match finds any second one.
    EXPECT_EQ(help.find(head, at + 1), std::string::npos) << head;
  }
}

// F in the lab: the option's choice wherever it is given; without it the window and the replay
// ask before leaving, the page goes back to the lab's menu. A bad value is refused by name.
TEST(Options, FInTheLabAsksUnlessTheOptionOrThePageSaysMenu) {
  const struct {
    const char* value;  // nullptr: no --lab-f
    // What lab_f_to_menu should be from start() and from start_in_page(). The two differ only in
    // the first row, where no option was given and each falls back on its own default.
    bool window, page;
  } cases[] = {{nullptr, false, true}, {"ask", false, false}, {"menu", true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value ? k.value : "(none)");
    RunOverrides o;
    const std::vector<OptionSpec> specs = program_option_specs(o);
    // Skipped for nullptr, both because that row means no option and because a string_view must
    // not be built from a null pointer.
    if (k.value) apply_option(specs, "lab-f", std::string_view(k.value));
    EXPECT_EQ(o.start().lab_f_to_menu, k.window);
    EXPECT_EQ(o.start_in_page().lab_f_to_menu, k.page);
  }
  RunOverrides o;
  const std::vector<OptionSpec> specs = program_option_specs(o);
  EXPECT_THROW(apply_option(specs, "lab-f", std::string_view("leave")), OptionError);
}

// The captions a run starts with: the option asked for, else what F1 left last time, else the
// language asked for, else the desktop's or the browser's.
TEST(Options, TheCaptionsStartWithTheFirstChoiceThatWasMade) {
  using C = CaptionChoice;
  const std::optional<C> none;
  const struct {
    // The columns stand in order of rank. In the first rows the lower ones hold other choices than
    // the expected one, so a wrong order shows: with --captions off, English remembered and
    // Italian as the language, only Off is right.
    std::optional<C> asked, remembered, language;
    // Only the language part counts, in either case, up to a mark such as _, - or @. So IT_it and
    // it@euro give Italian, while ita is a different word and falls to English like every other
    // locale here.
    const char* locale;
    C expected;
  } cases[] = {
      {C::Off, C::English, C::Italian, "it_IT.UTF-8", C::Off},    // --captions off over everything
      {C::English, C::Off, none, "it_IT.UTF-8", C::English},      // --captions en over F1's off
      {none, C::Off, C::Italian, "it_IT.UTF-8", C::Off},          // F1's off over --lang
      {none, C::Italian, C::English, "en_GB.UTF-8", C::Italian},  // F1's Italian over --lang en
      {none, none, C::English, "it_IT.UTF-8", C::English},        // --lang over the locale
      {none, none, C::Italian, "de_DE", C::Italian},
      {none, none, none, "it_IT.UTF-8", C::Italian},  // the locale last
      {none, none, none, "it-CH", C::Italian},        // a browser's spelling
      {none, none, none, "it", C::Italian},
      {none, none, none, "IT_it", C::Italian},
      {none, none, none, "it@euro", C::Italian},
      {none, none, none, "en_US.UTF-8", C::English},
      {none, none, none, "C", C::English},
      {none, none, none, "", C::English},     // no locale at all
      {none, none, none, "ita", C::English},  // not a locale's language part
      {none, none, none, "fr_FR", C::English},
  };
  // The locale is printed on failure, though several rows share one; the three choices tell those
  // apart.
  for (const auto& c : cases)
    EXPECT_EQ(starting_captions(c.asked, c.remembered, c.language, c.locale), c.expected) << c.locale;
}

// Three steps lead back to the start, so pressing the key again and again reaches each choice.
TEST(Options, F1StepsThroughItalianEnglishAndOff) {
  EXPECT_EQ(next_caption_choice(CaptionChoice::Italian), CaptionChoice::English);
  EXPECT_EQ(next_caption_choice(CaptionChoice::English), CaptionChoice::Off);
  EXPECT_EQ(next_caption_choice(CaptionChoice::Off), CaptionChoice::Italian);
  // After the kind come the Italian lines, then the English ones; swapping them would make the two
  // checks below fail.
  const Caption caption{"key-pause", {"Premi un tasto per continuare"}, {"Press any key to continue"}};
  EXPECT_EQ(caption_lines(caption, CaptionChoice::Italian), caption.italian);
  EXPECT_EQ(caption_lines(caption, CaptionChoice::English), caption.english);
  // Off is answered with an empty list of lines, not with an error.
  EXPECT_TRUE(caption_lines(caption, CaptionChoice::Off).empty());
}

// A host takes only the options it honours: any other is unknown to it, as a misspelt one is,
// and its help does not offer it.
TEST(Options, AHostRefusesTheOptionsItDoesNotHonour) {
  const struct {
    // The group handed to program_option_specs; options outside it get no spec, so they can be
    // neither applied nor listed.
    OptionGroup honoured;
    std::vector<const char*> refused;
    std::vector<const char*> taken;
  } hosts[] = {
      {kReplayOptions,
       {"--scale", "--fullscreen", "--window", "--mute", "--captions", "--lang", "--type-ahead"},
       {"--help", "--version", "--lesson", "--lab", "--clock", "--no-march", "--board-reset", "--palette"}},
      {kEveryOption,
       {},
       {"--help", "--version", "--lesson", "--lab", "--clock", "--no-march", "--fullscreen", "--window", "--scale",
        "--mute", "--palette", "--captions", "--lang", "--type-ahead", "--board-reset"}},
      {kPageOptions,
       {"--help", "--version", "--scale", "--fullscreen", "--window"},
       {"--lesson", "--clock", "--mute", "--palette", "--captions", "--lang", "--type-ahead", "--board-reset"}},
  };
  for (const auto& host : hosts) {
    RunOverrides o;
    const std::vector<OptionSpec> specs = program_option_specs(o, host.honoured);
    const std::string help = option_help(specs);
    for (const char* name : host.refused) {
      // name + 2 steps over the two dashes, turning --scale into scale. The value 1 would be a
      // good one for --scale, so there the refusal cannot come from the value.
      EXPECT_THROW(apply_option(specs, name + 2, "1"), OptionError) << name;
      try {
        apply_option(specs, name + 2, std::nullopt);
      } catch (const OptionError& e) {
        // The exact text matters: a known --scale without a value would throw as well, but would
        // say that it needs one.
        EXPECT_EQ(std::string(e.what()), "unknown option '" + std::string(name) + "'");
      }
      // The added space makes the whole name match, so a longer option that merely begins with it
      // does not count as offered.
      EXPECT_EQ(help.find(std::string(name) + " "), std::string::npos) << name << " offered in\n" << help;
    }
    // Options taken are only looked up in the help; applying them is left to the other tests.
    for (const char* name : host.taken) EXPECT_NE(help.find(name), std::string::npos) << name << "\n" << help;
  }
}

// A bad value given by name leaves the choice made before it, as a page's second parameter must.
TEST(Options, ABadValueKeepsTheChoiceBeforeIt) {
  RunOverrides o;
  const std::vector<OptionSpec> specs = program_option_specs(o);
  apply_option(specs, "palette", "bright");
  // The value has to be checked before anything is stored, or the bright chosen above would be
  // lost.
  EXPECT_THROW(apply_option(specs, "palette", "pink"), OptionError);
  EXPECT_EQ(o.look.palette, Palette::Bright);
  apply_option(specs, "lang", "it");
  // off is a caption choice, yet --lang does not take it. The it given just before must stay, or
  // the field must hold no captions choice of off.
  EXPECT_THROW(apply_option(specs, "lang", "off"), OptionError);
  EXPECT_EQ(o.look.lang, std::nullopt) << "--lang off is no language";
}

// How the program starts: the run's --board-reset over the remembered choice over asking.
TEST(Options, TheStartTakesTheRunsChoiceOverTheRemembered) {
  const std::optional<bool> none;
  const struct {
    std::vector<const char*> args;
    // Three states: nothing remembered, which leads to asking, or a remembered yes or no, which
    // holds unless the run's own option says otherwise.
    std::optional<bool> remembered;
    bool asked;
  } cases[] = {
      {{}, none, true},
      {{}, false, false},
      {{"--board-reset", "ask"}, false, true},
      {{"--board-reset", "never"}, true, false},
      {{"--board-reset", "never"}, none, false},
  };
  // For example, --board-reset ask over a remembered false gives true, and no option over the same
  // false gives false.
  for (const auto& c : cases) EXPECT_EQ(parsed(c.args).start(c.remembered).ask_board_reset, c.asked);
  const StartChoices start = parsed({"--lesson", "--no-march", "--lab"}).start();
  EXPECT_TRUE(start.lesson_only && start.skip_march && start.lab);
  // With no arguments the same three fields must be false, so the check above cannot pass on
  // defaults.
  const StartChoices plain = parsed({}).start();
  EXPECT_FALSE(plain.lesson_only || plain.skip_march || plain.lab);
}

// Each program's first answer to its command line: the help or the version on stdout with
// status 0, a bad option named on stderr above the usage with the program's own status, or
// nothing, and the program goes on. The runner's check of options it cannot go without counts as
// a bad option, yet not after --help or --version.
TEST(Options, TheCommandLineIsAnsweredOnceForEveryProgram) {
  // One object serves all the cases, because the specs below write into it.
  RunOverrides o;
  const std::vector<OptionSpec> specs = program_option_specs(o, kReplayOptions);
  // 7 is the status this program returns for a bad option; a value other than 0 and 1 shows that
  // the program's own number is used.
  const CommandLineAnswers answers{"morbi-x", "usage: morbi-x [OPTION]...\nA program.\n", 7};
  // What --help prints is the program's own usage text with the option list after it. The same
  // text follows every error message.
  const std::string usage = "usage: morbi-x [OPTION]...\nA program.\n" + option_help(specs);
  const std::string version = version_line("morbi-x") + "\n";
  const std::string missing = "morbi-x: --clock is missing\n" + usage;
  struct Case {
    std::vector<const char*> args;
    // Makes the check passed in by the program throw, as if an option it cannot go without were
    // missing.
    bool check_fails;
    // nullopt means nothing was answered and the program goes on.
    std::optional<int> status;
    std::string out, err;
  };
  // The rows fix the ranking. A bad option beats --help and --version on either side of it, giving
  // 7. --help beats --version even when it comes second. Both beat a failing check, so -h with
  // check_fails still ends with 0.
  const std::vector<Case> cases = {
      {{}, false, std::nullopt, "", ""},
      {{"--lesson"}, false, std::nullopt, "", ""},
      {{"--help"}, false, 0, usage, ""},
      {{"-h"}, true, 0, usage, ""},
      {{"--version"}, false, 0, version, ""},
      {{"-V"}, true, 0, version, ""},
      {{"--version", "--help"}, false, 0, usage, ""},
      {{"--speed"}, false, 7, "", "morbi-x: unknown option '--speed'\n" + usage},
      {{"--help", "--speed"}, false, 7, "", "morbi-x: unknown option '--speed'\n" + usage},
      {{"--speed", "--version"}, false, 7, "", "morbi-x: unknown option '--speed'\n" + usage},
      {{"--clock"}, false, 7, "", "morbi-x: --clock needs a value HH:MM:SS\n" + usage},
      {{}, true, 7, "", missing},
      {{"--lesson"}, true, 7, "", missing},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "morbi-x");
    std::string trace = "morbi-x";
    for (const char* a : c.args) (trace += ' ') += a;
    SCOPED_TRACE(trace + (c.check_fails ? " (check fails)" : ""));
    // Assigned in place, since the specs stay tied to this object. Without the reset, the help
    // flag set by one case would still be true in the next.
    o = RunOverrides{};
    bool checked = false;
    // Notes that it was called before it may throw, so a failing check still counts as run.
    const auto check = [&] {
      checked = true;
      if (c.check_fails) throw OptionError("--clock is missing");
    };
    std::ostringstream out, err;
    const std::optional<int> status = answer_command_line(answers, specs, o.help, o.version,
                                                          static_cast<int>(argv.size()), argv.data(), check, out, err);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    // The check runs only when the words were understood and neither help nor version was asked
    // for. Status 7 alone does not settle it: with --speed it comes from parsing and the check is
    // never reached, while with no arguments and check_fails it comes from the check itself.
    EXPECT_EQ(checked, !o.help && !o.version && (c.status != 7 || c.check_fails));
  }
}

}  // namespace
}  // namespace morbi
