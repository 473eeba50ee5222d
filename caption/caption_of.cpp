// The cue's caption: its kind, and its lines in Italian and in English, composed the same way
// for both languages from each language's table of words.
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "caption/amounts.h"
#include "caption/cue_kind.h"
#include "caption/typed_ahead.h"
#include "caption/typed_text.h"
#include "caption/words.h"
#include "console/caption.h"
#include "console/cp437.h"

namespace morbi::cues {
namespace {

/// A value for a "{name}" of a template.
struct Value {
  std::string_view name;
  std::string text;
};
using Values = std::vector<Value>;

// An amount with its unit, or text the player typed, is marked while its line is composed, so
// that fitting the line to the bar shortens only the words around it: never the mark's text.
constexpr char kWholeFrom = '\x01';
constexpr char kWholeTo = '\x02';

std::string kept_whole(const std::string& text) { return kWholeFrom + text + kWholeTo; }

/// Characters a line takes on the bar: one cell for each code point; the marks take none.
std::size_t columns(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (utf8[i] == kWholeFrom || utf8[i] == kWholeTo) {
      ++i;
      continue;
    }
    next_code_point(utf8, i);
    ++n;
  }
  return n;
}

/// The first `count` characters of a UTF-8 text.
std::string first_characters(std::string_view utf8, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < utf8.size(); ++n) next_code_point(utf8, i);
  return std::string(utf8.substr(0, i));
}

/// The text, or its first characters and "..." when it has more than `most`.
std::string shortened(const std::string& utf8, std::size_t most) {
  if (columns(utf8) <= most) return utf8;
  return first_characters(utf8, most) + "...";
}

/// Text the player typed (CP437 bytes) as the bar can show it within its sentence.
std::string shown(std::string_view cp437) {
  // Long enough for any reply or stake worth reading, short enough to leave the sentence whole.
  constexpr std::size_t kTypedShown = 10;
  return kept_whole(shortened(typed_as_utf8(cp437), kTypedShown));
}

/// An amount of lire with its unit, kept whole on its line.
std::string amount(const Words& words, float lire_amount) { return kept_whole(lire(words, lire_amount)); }

/// The template with each "{name}" replaced by its value, or by the common {press}, {yes_no} and
/// {host_keys}.
std::string fill(std::string_view pattern, const Words& words, const Values& values) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const std::size_t open = pattern.find('{', i);
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) break;
    out += pattern.substr(i, open - i);
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    const std::string* text = nullptr;
    for (const Value& v : values)
      if (v.name == name) text = &v.text;
    if (text) {
      out += *text;
    } else if (name == "press") {
      out += words.press;
    } else if (name == "yes_no") {
      out += words.yes_no;
    } else if (name == "host_keys") {
      out += words.host_keys;
    } else {
      out += pattern.substr(open, close - open + 1);  // left as written, for the tests to find
    }
    i = close + 1;
  }
  out += pattern.substr(i);
  return out;
}

/// The stretches of a line between the marked texts, as [from, to) byte ranges.
std::vector<std::pair<std::size_t, std::size_t>> word_stretches(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t from = 0;
  while (from <= line.size()) {
    const std::size_t mark = line.find(kWholeFrom, from);
    const std::size_t to = mark == std::string::npos ? line.size() : mark;
    if (to > from) out.emplace_back(from, to);
    if (mark == std::string::npos) break;
    const std::size_t end = line.find(kWholeTo, mark);
    from = end == std::string::npos ? line.size() + 1 : end + 1;
  }
  return out;
}

/// A line too wide for the bar, shortened in its words: first the language's shorter forms,
/// one after the other until it fits; then, should it still not fit, the longest stretch of
/// words cut with "...". An amount, its unit and a typed text are never touched.
std::string fitted(std::string line, const Words& words) {
  const auto too_wide = [&] { return columns(line) > static_cast<std::size_t>(kCaptionColumns); };
  for (const auto& [longer, shorter] : words.shorter_words) {
    if (!too_wide()) break;
    if (longer.empty()) continue;
    const auto stretches = word_stretches(line);
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
      std::string part = line.substr(it->first, it->second - it->first);
      for (std::size_t at = part.find(longer); at != std::string::npos; at = part.find(longer, at + shorter.size()))
        part.replace(at, longer.size(), shorter);
      line.replace(it->first, it->second - it->first, part);
    }
  }
  while (too_wide()) {
    const auto stretches = word_stretches(line);
    std::pair<std::size_t, std::size_t> longest{0, 0};
    std::size_t longest_columns = 0;
    for (const auto& stretch : stretches) {
      const std::size_t n = columns(std::string_view(line).substr(stretch.first, stretch.second - stretch.first));
      if (n > longest_columns) longest = stretch, longest_columns = n;
    }
    const std::size_t over = columns(line) - static_cast<std::size_t>(kCaptionColumns);
    if (longest_columns <= 3) break;  // nothing but marked text left to shorten
    const std::size_t keep = longest_columns > over + 3 ? longest_columns - over - 3 : 0;
    const std::string part = line.substr(longest.first, longest.second - longest.first);
    line.replace(longest.first, longest.second - longest.first, first_characters(part, keep) + "...");
  }
  std::erase_if(line, [](char c) { return c == kWholeFrom || c == kWholeTo; });
  if (columns(line) > static_cast<std::size_t>(kCaptionColumns))
    line = first_characters(line, kCaptionColumns - 3) + "...";
  return line;
}

/// The three lines filled in; the empty ones at the end are left out, and a line never runs past
/// the bar's width.
std::vector<std::string> compose(const Lines& lines, const Words& words, const Values& values) {
  std::vector<std::string> out;
  for (std::string_view pattern : lines) out.push_back(fitted(fill(pattern, words, values), words));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::size_t sphere_index(QuestionKind a) { return about_sphere1(a) ? 0 : 1; }
std::size_t quantity_index(QuestionKind a) { return is_position(a) ? 0 : 1; }
std::size_t code_index(int code) { return code == 0 ? 0 : 1; }

std::string_view phrase(const SpherePhrases& phrases, QuestionKind a, int code) {
  return phrases[sphere_index(a)][quantity_index(a)][code_index(code)];
}

/// The place on the leaderboard as the language counts it ("2nd", "2°").
std::string ordinal(const Words& words, int place) {
  const int last = place % 10;
  const bool teen = place % 100 >= 11 && place % 100 <= 13;
  const std::size_t suffix = !teen && last >= 1 && last <= 3 ? static_cast<std::size_t>(last - 1) : 3;
  return std::to_string(place) + std::string(words.ordinal[suffix]);
}

/// The whole number a stake typed as "1.000" would be with its point read as a thousands
/// mark: a point after one to three digits (the first not a 0) and before exactly three. Empty
/// for any other text.
std::string point_as_thousands(std::string_view typed) {
  if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
  const std::size_t point = typed.find('.');
  if (point < 1 || point > 3 || typed.size() != point + 4 || typed.front() == '0') return {};
  std::string digits;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (i == point) continue;
    if (typed[i] < '0' || typed[i] > '9') return {};
    digits += typed[i];
  }
  return digits;
}

/// What the player staked, said plainly when a point in it stood where a thousands mark would
/// ("you staked 1 lira, not 1000"); empty when it needs no word.
std::string stake_misread(const Words& words, float stake, std::string_view typed) {
  const std::string meant = point_as_thousands(typed);
  if (meant.empty()) return {};
  return fill(words.staked_point, words,
              {{"stake", amount(words, stake)}, {"meant", kept_whole(meant)}, {"typed", shown(typed)}});
}

std::string test_name(const Words& words, int test) {
  if (test <= 0) return std::string(words.example_test);
  return fill(words.scored_test, words, {{"number", std::to_string(test)}});
}

/// Why a leaderboard file was not written, in the language's words: the screen's reason (with
/// or without its parentheses) when the table knows it, else the reason as the screen shows it.
std::string file_fault(const Words& words, std::string_view cp437) {
  std::string reason = typed_as_utf8(cp437);
  if (reason.size() >= 2 && reason.front() == '(' && reason.back() == ')') reason = reason.substr(1, reason.size() - 2);
  for (const auto& [screen, said] : words.file_faults)
    if (reason == screen) return std::string(said);
  constexpr std::size_t kReasonShown = 24;  // what the longest sentence around it leaves
  return shortened(reason, kReasonShown);
}

/// The lines of one cue in one language.
struct Compose {
  const Words& w;

  std::vector<std::string> operator()(const KeyPause& c) const {
    Lines lines = w.pause[c.screen];
    if (c.screen == PauseScreen::LessonEnd && c.program_ends_next) lines[2] = w.lesson_end_then_end;
    return compose(lines, w, {{"detail", file_fault(w, c.detail)}});
  }
  std::vector<std::string> operator()(const Passing& c) const {
    return compose(w.moment[c.moment], w, {{"next", std::string(c.lesson_next ? w.next_lesson : w.next_introduction)}});
  }
  std::vector<std::string> operator()(const HiddenRun& c) const {
    return compose(w.hidden_run, w, {{"test", test_name(w, c.test)}});
  }
  std::vector<std::string> operator()(const Replay& c) const {
    return compose(w.replay, w, {{"test", test_name(w, c.test)}, {"note", stake_misread(w, c.stake, c.stake_typed)}});
  }
  std::vector<std::string> operator()(const NameEntry& c) const {
    Lines lines = c.first_game ? w.name_entry_first : w.name_entry_again;
    if (!c.not_a_letter.empty()) lines[0] = w.name_not_a_letter;
    return compose(lines, w, {{"typed", shown(c.not_a_letter)}});
  }
  std::vector<std::string> operator()(const TestListing& c) const {
    return compose(w.test_listing, w,
                   {{"number", std::to_string(c.test)},
                    {"question1", question_text(c.asked[0])},
                    {"question2", question_text(c.asked[1])}});
  }
  std::vector<std::string> operator()(const QuestionAsked& c) const {
    std::string note;
    if (c.refused) {
      const std::string rule(w.reply_rule[quantity_index(c.refused->asked)]);
      const std::size_t slot = c.refused->slot == 2 ? 1 : 0;
      note = c.refused->reply.empty()
                 ? fill(w.refused_empty_reply[slot], w, {{"rule", rule}})
                 : fill(w.refused_reply[slot], w, {{"rule", rule}, {"reply", shown(c.refused->reply)}});
    } else {
      note = fill(w.question_about, w, {{"test", test_name(w, c.test)}, {"slot", std::to_string(c.slot)}});
    }
    return compose(
        w.question_lines, w,
        {{"keys", std::string(w.keys[quantity_index(c.asked)])}, {"question", question_text(c.asked)}, {"note", note}});
  }
  std::vector<std::string> operator()(const Stake& c) const {
    std::string note(w.stake_rule);
    if (c.refused) {
      note = fill(c.refused->typed.empty() ? w.stake_nothing_typed : w.stake_fault[c.refused->fault], w,
                  {{"typed", shown(c.refused->typed)}, {"limit", amount(w, c.limit)}});
    }
    return compose(w.stake, w, {{"limit", amount(w, c.limit)}, {"winnings", amount(w, c.winnings)}, {"note", note}});
  }
  std::vector<std::string> operator()(const ReplayAhead& c) const {
    std::string staked = c.betting ? stake_misread(w, c.stake, c.stake_typed) : std::string(w.staked_example);
    if (c.betting && staked.empty()) staked = fill(w.staked_bet, w, {{"stake", amount(w, c.stake)}});
    return compose(w.replay_ahead, w,
                   {{"answer1", std::string(phrase(w.answer, c.asked[0], c.answers[0]))},
                    {"answer2", std::string(phrase(w.answer, c.asked[1], c.answers[1]))},
                    {"staked", staked}});
  }
  std::vector<std::string> operator()(const Verdict& c) const {
    const bool first_right = code_index(c.answers[0]) == code_index(c.truths[0]);
    const bool second_right = code_index(c.answers[1]) == code_index(c.truths[1]);
    const std::size_t head = first_right ? (second_right ? 0 : 2) : (second_right ? 1 : 3);
    const std::size_t effect = !c.betting ? 2 : (c.right ? 0 : 1);
    return compose(w.verdict, w,
                   {{"head", std::string(w.verdict_head[head])},
                    {"effect", fill(w.verdict_effect[effect], w,
                                    {{"stake", amount(w, c.stake)}, {"winnings", amount(w, c.winnings)}})},
                    {"truths", truths(c)}});
  }
  std::vector<std::string> operator()(const Winnings& c) const {
    return compose(w.winnings, w, {{"amount", kept_whole(screen_lire(w, c.amount))}});
  }
  std::vector<std::string> operator()(const Loss& c) const {
    return compose(w.loss, w, {{"amount", kept_whole(screen_lire(w, std::fabs(c.amount)))}});
  }
  std::vector<std::string> operator()(const Podium& c) const {
    return compose(w.podium, w, {{"place", ordinal(w, c.place)}});
  }
  std::vector<std::string> operator()(const LeaderboardShown& c) const {
    const std::string where =
        c.place > 0 ? fill(w.placed, w, {{"place", ordinal(w, c.place)}}) : std::string(w.not_placed);
    const std::string saving =
        c.save_fault.empty() ? std::string(w.saved) : fill(w.not_saved, w, {{"reason", file_fault(w, c.save_fault)}});
    return compose(w.leaderboard, w, {{"where", where}, {"saving", saving}});
  }
  std::vector<std::string> operator()(const MenuQuestion& c) const {
    Lines lines = w.menu[c.ask];
    if (c.ask == MenuAsk::SeeLesson && c.program_ends_next) lines[2] = w.see_lesson_then_end;
    std::vector<std::string> out = compose(lines, w, {});
    if (c.taken_as_no.empty()) return out;
    // How the answer before was taken, then what a no does here when both fit on the line.
    const std::string note = fill(w.menu_taken_as_no, w, {{"typed", shown(c.taken_as_no)}});
    const std::string joined = note + " " + fill(lines[2], w, {});
    out.resize(3);
    out[2] = fitted(columns(joined) <= static_cast<std::size_t>(kCaptionColumns) ? joined : note, w);
    return out;
  }
  std::vector<std::string> operator()(const LessonPageShown& c) const {
    Values figures;
    for (const PageFigure& f : c.figures) figures.push_back({f.name, kept_whole(f.text)});
    if (c.page >= 1 && c.page <= static_cast<int>(w.lesson_page.size()))
      return compose(w.lesson_page[static_cast<std::size_t>(c.page - 1)], w, figures);
    return compose(w.lesson_page_other, w, {{"page", std::to_string(c.page)}});
  }

  /// What the final state was for both questions. A position decided by less than a pixel is
  /// said so, and then every position in the shorter phrase that leaves room for it; two such
  /// are said so once.
  std::string truths(const Verdict& c) const {
    const auto close = [&](std::size_t i) { return c.within_a_pixel[i] && is_position(c.asked[i]); };
    const bool any_close = close(0) || close(1);
    const auto truth = [&](std::size_t i) {
      if (!any_close || !is_position(c.asked[i])) return std::string(phrase(w.truth, c.asked[i], c.truths[i]));
      return std::string(w.truth_close[sphere_index(c.asked[i])][code_index(c.truths[i])]);
    };
    std::string out = truth(0);
    if (close(0) && !close(1)) out += w.by_less_than_a_pixel;
    out += "; " + truth(1);
    if (close(1)) out += close(0) ? w.both_by_less_than_a_pixel : w.by_less_than_a_pixel;
    return out;
  }

  std::string question_text(QuestionKind a) const {
    return std::string(w.question[sphere_index(a)][quantity_index(a)]);
  }
};

}  // namespace

Caption caption_of(const Cue& cue) {
  Caption caption;
  caption.kind = kind_of(cue);
  caption.italian = std::visit(Compose{italian_words()}, cue);
  caption.english = std::visit(Compose{english_words()}, cue);
  caption.kept_keys_line = kept_keys_line(cue);
  return caption;
}

void say(Console& con, const Cue& cue) {
  con.caption(caption_of(cue));
  con.typed_keys(passes_on_clock(cue) ? TypedKeys::Ahead : TypedKeys::ForNow);
}

}  // namespace morbi::cues
