// The lab's captions, composed the same way for both languages from each one's words.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "caption/lab_cues.h"
#include "caption/lab_words.h"
#include "console/caption.h"

namespace morbi::cues {
namespace {

using Values = std::vector<std::pair<std::string_view, std::string>>;

std::string filled(std::string_view pattern, const Values& values) {
  std::string out(pattern);
  for (const auto& [name, text] : values) {
    const std::string key = "{" + std::string(name) + "}";
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + text.size()))
      out.replace(at, key.size(), text);
  }
  return out;
}

// What the student typed, short enough to leave its sentence whole on the bar (ASCII only
// reaches the lab's lines).
std::string shown(const std::string& typed) {
  constexpr std::size_t kTypedShown = 12;
  return typed.size() <= kTypedShown ? typed : typed.substr(0, kTypedShown) + "...";
}

std::string capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// What cannot be told, in a sentence: one component, two, or a combination shown as a vector.
std::string hidden_sentence(const LabWords& w, const LabCue& cue) {
  std::vector<std::string> parts;
  for (const auto& v : cue.hidden) {
    int single = -1, nonzero = 0;
    for (int i = 0; i < 6; ++i)
      if (v[i] != 0) single = i, ++nonzero;
    if (nonzero == 1) {
      parts.emplace_back(w.component[single]);
      continue;
    }
    std::string vector;
    for (int i = 0; i < 6; ++i) vector += (i ? " " : "") + std::to_string(v[i]);
    return capitalised(filled(w.hidden_combination, {{"vector", vector}}));
  }
  if (parts.empty()) return "";
  if (parts.size() == 1) return capitalised(filled(w.hidden_one, {{"what", parts[0]}}));
  std::string all = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) all = filled(w.joined, {{"first", all}, {"second", parts[i]}});
  return capitalised(filled(w.hidden_two, {{"what", all}}));
}

std::vector<std::string> lines_of(const LabWords& w, const LabCue& cue) {
  const std::string output = cue.output >= 1 && cue.output <= 9 ? std::string(w.output[cue.output - 1]) : "?";
  const std::string hidden = hidden_sentence(w, cue);
  const Values values = {
      {"output", output},
      {"rank", std::to_string(cue.rank)},
      {"det", cue.det},
      {"digits", std::to_string(cue.digits)},
      {"miss", cue.miss},
      {"slowest", cue.slowest},
      {"hidden", hidden},
      {"count", std::to_string(6 - cue.rank)},
      {"noise", std::string(w.noise_name[cue.noise >= 0 && cue.noise <= 2 ? cue.noise : 0])},
      {"within", cue.within.empty() ? std::string(w.never) : filled(w.within, {{"seconds", cue.within}})},
  };
  LabLines lines{};
  switch (cue.screen) {
    case LabScreen::Outputs: lines = w.outputs; break;
    case LabScreen::Observability: lines = cue.rank == 6 ? w.observable : w.unobservable; break;
    case LabScreen::Eigenvalues: lines = w.eigenvalues; break;
    case LabScreen::Gains:
      lines = w.gains;
      if (cue.rank < 6) lines[2] = w.gains_hidden;
      if (!cue.miss.empty()) lines[2] = w.gains_short;
      break;
    case LabScreen::Start: lines = w.start; break;
    case LabScreen::Noise: lines = w.noise; break;
    case LabScreen::Comparison: lines = w.comparison; break;
    case LabScreen::ComparisonOver:
      lines = w.comparison_over;
      if (!cue.within.empty()) lines[2] = "";
      break;
  }
  std::vector<std::string> out;
  for (std::string_view line : lines) out.push_back(filled(line, values));
  const auto refusal = static_cast<std::size_t>(cue.refusal);
  if (refusal != 0 && refusal < w.refusal.size()) out[2] = filled(w.refusal[refusal], {{"typed", shown(cue.typed)}});
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

const char* screen_name(LabScreen s) {
  switch (s) {
    case LabScreen::Outputs: return "outputs";
    case LabScreen::Observability: return "observability";
    case LabScreen::Eigenvalues: return "eigenvalues";
    case LabScreen::Gains: return "gains";
    case LabScreen::Start: return "start";
    case LabScreen::Noise: return "noise";
    case LabScreen::Comparison: return "comparison";
    case LabScreen::ComparisonOver: return "comparison-over";
  }
  return "?";
}

std::string kind_of(const LabCue& cue) {
  std::string kind = std::string("lab screen=") + screen_name(cue.screen);
  if (cue.output) kind += " output=" + std::to_string(cue.output) + " rank=" + std::to_string(cue.rank);
  if (cue.screen == LabScreen::Gains)
    kind += " digits=" + std::to_string(cue.digits) + (cue.miss.empty() ? "" : " short=" + cue.miss);
  if (cue.screen == LabScreen::Comparison || cue.screen == LabScreen::ComparisonOver)
    kind += " start=" + std::to_string(cue.start) + " noise=" + std::to_string(cue.noise);
  if (cue.screen == LabScreen::ComparisonOver) kind += " within=" + (cue.within.empty() ? "never" : cue.within);
  if (cue.refusal != LabRefusal::None) kind += " refused";
  return kind;
}

}  // namespace

Caption lab_caption(const LabCue& cue) {
  return Caption{kind_of(cue), lines_of(lab_italian_words(), cue), lines_of(lab_english_words(), cue)};
}

void say(Console& con, const LabCue& cue) { con.caption(lab_caption(cue)); }

}  // namespace morbi::cues
