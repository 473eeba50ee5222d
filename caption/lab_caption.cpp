// The lab's captions, composed the same way for both languages from each one's words.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "caption/keyed.h"
#include "caption/lab_cues.h"
#include "caption/lab_words.h"
#include "console/caption.h"
#include "console/console.h"

namespace morbi::cues {
namespace {

using Values = std::vector<std::pair<std::string_view, std::string>>;

// Takes the pairs one at a time, in their order, and works on a copy of the pattern. A placeholder
// whose name has no pair stays in the text as written, braces included.
std::string filled(std::string_view pattern, const Values& values) {
  std::string out(pattern);
  for (const auto& [name, text] : values) {
    const std::string key = "{" + std::string(name) + "}";
    // The search resumes past the text just put in, so a value that holds its own placeholder,
    // such as "{typed}" typed by the student, goes in once instead of looping forever.
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + text.size()))
      out.replace(at, key.size(), text);
  }
  return out;
}

// What the student typed, short enough to leave its sentence whole on the bar (ASCII only
// reaches the lab's lines).
std::string shown(const std::string& typed) {
  constexpr std::size_t kTypedShown = 12;
  // Twelve characters pass whole; thirteen are cut, so "1,2,3,4,5,6,7" is shown as
  // "1,2,3,4,5,6,...".
  return typed.size() <= kTypedShown ? typed : typed.substr(0, kTypedShown) + "...";
}

// The word tables keep names in lower case for use inside a sentence, so a sentence that opens
// with one is raised here. Only a first byte from a to z changes: an empty string or an accented
// UTF-8 letter comes back as it was.
std::string capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// What cannot be told, in a sentence: one component, two, or a combination shown as a vector.
std::string hidden_sentence(const LabWords& w, const LabMeasured& m) {
  std::vector<std::string> parts;
  for (const auto& v : m.hidden) {
    // single ends as the index of the last nonzero entry, which names the component only when
    // nonzero is 1: {0,0,1,0,0,0} gives 2, rod 1's angle.
    int single = -1, nonzero = 0;
    for (int i = 0; i < 6; ++i)
      if (v[i] != 0) single = i, ++nonzero;
    if (nonzero == 1) {
      parts.emplace_back(w.hidden.component[single]);
      continue;
    }
    // One direction that mixes components decides the whole sentence: it returns at once and drops
    // any single names gathered before it. {1,0,-1,0,0,0} is written as "1 0 -1 0 0 0".
    std::string vector;
    for (int i = 0; i < 6; ++i) vector += (i ? " " : "") + std::to_string(v[i]);
    return capitalised(filled(w.hidden.combination, {{"vector", vector}}));
  }
  if (parts.empty()) return "";
  if (parts.size() == 1) return capitalised(filled(w.hidden.one, {{"what", parts[0]}}));
  std::string all = parts[0];
  // Each turn joins the text so far to the next name, so three parts read "A and B and C".
  for (std::size_t i = 1; i < parts.size(); ++i) all = filled(w.hidden.joined, {{"first", all}, {"second", parts[i]}});
  return capitalised(filled(w.hidden.two, {{"what", all}}));
}

// The values a line of the cue's screen may name; those of a choice not yet made are absent.
Values values_of(const LabWords& w, const LabCue& cue) {
  Values values = {
      {"digits", std::to_string(cue.gains.digits)},
      {"miss", cue.gains.miss},
      {"slowest", cue.gains.slowest},
  };
  if (const auto& m = cue.measured) {
    // These need a measured output. count is the part of the state the output misses: rank 4 gives
    // 2.
    values.insert(values.end(), {
                                    {"output", std::string(w.output[m->output])},
                                    {"rank", std::to_string(m->rank)},
                                    {"det", m->det},
                                    {"hidden", hidden_sentence(w, *m)},
                                    {"count", std::to_string(6 - m->rank)},
                                });
  }
  if (const auto& m = cue.measured) {
    values.emplace_back("small", m->noise_small);
    values.emplace_back("large", m->noise_large);
  }
  if (const auto& r = cue.run) {
    values.emplace_back("model", std::string(r->model == LabModel::Game        ? w.game
                                             : r->model == LabModel::Nonlinear ? w.nonlinear
                                                                               : w.linear));
    values.emplace_back("off", r->off);
    values.emplace_back("growth", r->growth);
    values.emplace_back("file", r->saved);
    values.emplace_back("noise", std::string(w.noise_name[r->noise]));
    // {seconds} is not among the values returned, so it is filled here and {within} goes into its
    // line as a finished sentence.
    values.emplace_back("within",
                        r->within.empty() ? std::string(w.never) : filled(w.within, {{"seconds", r->within}}));
  }
  return values;
}

// Copies the screen's three lines, swaps some by the cue's state, then fills them. The
// dereferences of measured and run rely on check() having passed the cue first.
std::vector<std::string> lines_of(const LabWords& w, const LabCue& cue) {
  LabLines lines = w.screen[cue.screen];
  switch (cue.screen) {
    case LabScreen::Observability:
      if (cue.measured->rank < 6) lines = w.unobservable;
      break;
    case LabScreen::Gains:
      // Rank 5 leaves one eigenvalue unseen and takes the singular sentence. A gain that misses
      // its eigenvalue is tested after this, so its line wins over either.
      if (cue.measured->rank < 6) lines[2] = cue.measured->rank == 5 ? w.gains_hidden_one : w.gains_hidden;
      if (!cue.gains.miss.empty()) lines[2] = w.gains_short;
      break;
    case LabScreen::ComparisonOver:
      if (!cue.run->within.empty()) lines[2] = "";
      if (cue.run->model == LabModel::Game) lines[2] = w.game_off;
      if (cue.run->model == LabModel::Nonlinear) lines[2] = w.nonlinear_off;
      if (!cue.run->growth.empty()) lines[1] = w.grew;
      if (!cue.run->saved.empty()) lines[2] = cue.run->downloaded ? w.downloaded : w.saved;
      if (cue.run->unsaved) lines[2] = w.unsaved;
      break;
    default: break;
  }
  const Values values = values_of(w, cue);
  std::vector<std::string> out;
  for (std::string_view line : lines) {
    // Where F goes back to the menu, the lines that offer it say so.
    if (cue.f_to_menu && line.ends_with(w.f_leaves))
      out.push_back(filled(line.substr(0, line.size() - w.f_leaves.size()), values) + std::string(w.f_menu));
    else out.push_back(filled(line, values));
  }
  // Replaces the third line whatever the screen had there. It must come before the trailing empty
  // lines are dropped, while out still has its three entries.
  if (cue.refused) out[2] = filled(w.refusal[cue.refused->why], {{"typed", shown(cue.refused->typed)}});
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The names the caption's kind gives the screens and the menus' choices.
constexpr Keyed<LabScreen, const char*> kScreenNames{{{
    {LabScreen::Welcome, "welcome"},
    {LabScreen::Outputs, "outputs"},
    {LabScreen::Observability, "observability"},
    {LabScreen::Eigenvalues, "eigenvalues"},
    {LabScreen::Gains, "gains"},
    {LabScreen::Start, "start"},
    {LabScreen::Noise, "noise"},
    {LabScreen::Comparison, "comparison"},
    {LabScreen::ComparisonOver, "comparison-over"},
    {LabScreen::Growing, "growing"},
    {LabScreen::Leaving, "leaving"},
}}};
// A row left out would also hold a null pointer, which check() and kind_of() would turn into a
// std::string.
static_assert(kScreenNames.complete());

// The menu's digit of each choice.
constexpr Keyed<LabOutput, const char*> kOutputDigits{{{
    {LabOutput::CartPosition, "1"},
    {LabOutput::Rod1Angle, "2"},
    {LabOutput::Rod2Angle, "3"},
    {LabOutput::CartVelocity, "4"},
    {LabOutput::Rod1AngularVelocity, "5"},
    {LabOutput::Rod2AngularVelocity, "6"},
    {LabOutput::AnglesAdded, "7"},
    {LabOutput::S1Position, "8"},
    {LabOutput::S1Velocity, "9"},
}}};
static_assert(kOutputDigits.complete());

// These stay 1 to 3 whichever pendulum is chosen; kind_of() adds the model as a word of its own.
constexpr Keyed<LabStart, const char*> kStartDigits{{{
    {LabStart::Lesson, "1"},
    {LabStart::WiderSwing, "2"},
    {LabStart::FromZero, "3"},
}}};
static_assert(kStartDigits.complete());

constexpr Keyed<LabNoise, const char*> kNoiseDigits{{{
    {LabNoise::None, "0"},
    {LabNoise::Small, "1"},
    {LabNoise::Large, "2"},
}}};
static_assert(kNoiseDigits.complete());

bool names_the_run(LabScreen s) { return s == LabScreen::Comparison || s == LabScreen::ComparisonOver; }
// Eigenvalues and Start are not listed, so a cue for them passes check() without a measured
// output.
bool names_the_output(LabScreen s) {
  return s == LabScreen::Observability || s == LabScreen::Gains || s == LabScreen::Noise || s == LabScreen::Growing ||
         names_the_run(s);
}

// A cue whose screen names a choice not yet made.
void check(const LabCue& cue) {
  const std::string screen = kScreenNames[cue.screen];
  // Tested before the run, so a comparison cue that lacks both reports the output.
  if (names_the_output(cue.screen) && !cue.measured)
    throw std::logic_error("lab caption: the " + screen + " screen before an output is chosen");
  if (names_the_run(cue.screen) && !cue.run)
    throw std::logic_error("lab caption: the " + screen + " screen before the start and the noise are chosen");
}

// Builds a key=value line that is the same for both languages, such as "lab screen=gains output=7
// rank=5 digits=3". Optional parts appear only when they have something to say.
std::string kind_of(const LabCue& cue) {
  std::string kind = std::string("lab screen=") + kScreenNames[cue.screen];
  if (const auto& m = cue.measured)
    kind += std::string(" output=") + kOutputDigits[m->output] + " rank=" + std::to_string(m->rank);
  if (cue.screen == LabScreen::Gains)
    kind += " digits=" + std::to_string(cue.gains.digits) + (cue.gains.miss.empty() ? "" : " short=" + cue.gains.miss);
  if (names_the_run(cue.screen)) {
    kind += std::string(" start=") + kStartDigits[cue.run->start] + " noise=" + kNoiseDigits[cue.run->noise];
    // The linear model adds nothing, so a kind without "pendulum=" means that one.
    if (cue.run->model == LabModel::Game) kind += " pendulum=game";
    if (cue.run->model == LabModel::Nonlinear) kind += " pendulum=nonlinear";
  }
  if (cue.screen == LabScreen::ComparisonOver)
    kind += " within=" + (cue.run->within.empty() ? "never" : cue.run->within) +
            (cue.run->growth.empty() ? "" : " grew=" + cue.run->growth) +
            (cue.run->saved.empty() ? "" : " saved=" + cue.run->saved) + (cue.run->unsaved ? " unsaved" : "");
  if (cue.refused) kind += " refused";
  return kind;
}

}  // namespace

// check() runs first because the two composers read the cue's optionals without testing them.
Caption lab_caption(const LabCue& cue) {
  check(cue);
  return Caption{kind_of(cue), lines_of(lab_italian_words(), cue), lines_of(lab_english_words(), cue)};
}

// The caption is composed before the console is touched, so a cue that throws leaves the current
// caption in place.
void say(Console& con, const LabCue& cue) {
  con.caption(lab_caption(cue));
  con.typed_keys(TypedKeys::ForNow);  // the lab reads keys at each of its screens, its runs included
}

}  // namespace morbi::cues
