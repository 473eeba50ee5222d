// Helpers for playing tests and whole games from key scripts: the right replies for a drawn
// motion, and a script that checks the screen at the wait for each of its keys.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/questions.h"
#include "game/quiz.h"
#include "scene/scene.h"
#include "sim/model.h"
#include "tests/game/typed_keys.h"

namespace morbi::test {

/// The state a test run from these initial conditions ends in, computed on a rig of its own.
inline PendulumState final_state_of(const InitialConditions& initial) {
  Rig scratch;
  scratch.p.sim.initial = initial;
  scratch.p.sim.run.end_time_s = 0.95f;
  begin_run(scratch.p.con.data(), scratch.p.sim);
  run_to_end_time(scratch.p.sim, [](Simulation&) {});
  return scratch.p.sim.state;
}

/// The final states of the next `count` tests drawn by the rig's random generator.
inline std::vector<PendulumState> final_states_of_draws(Rig& rig, int count) {
  std::vector<PendulumState> states;
  for (int i = 0; i < count; ++i) {
    randomize_initial_conditions(rig.p.con.random_source(), rig.p.sim.initial);
    states.push_back(final_state_of(rig.p.sim.initial));
  }
  return states;
}

/// Sets up a test as the game flow leaves it: the conditions drawn, the hidden run shown, the
/// band cleared.
inline void show_hidden_run(Program& p, const InitialConditions& initial, Stakes stakes) {
  p.sim.initial = initial;
  p.sim.run.end_time_s = 0.95f;
  p.sim.run.pendulum = PendulumView::Hidden;
  p.game.stakes = stakes;
  simulate_pendulum(p.con, p.sim);
  clear_text_rows(p.con);
}

/// Whether the sphere a question asks about is right of its vertical, or moving right, in the
/// final state: worked out here from what the state means (sim/pendulum.h: the cart's position
/// and velocity, then each rod's angle from the downward vertical, positive with its sphere to
/// the right, and its rate; rods of 1 m). Sphere 1 stands sin θ1 right of the cart, sphere 2
/// sin θ2 right of sphere 1; they move across at v + cos θ1·ω1 and v + cos θ1·ω1 + cos θ2·ω2.
/// The game judges velocities on the small-angle model (v + ω1, v + ω1 + ω2): a state where
/// the two disagree, or an angle past a half turn, is too close to call and fails the test that
/// drew it, which then needs other conditions.
inline bool right_or_plus(QuestionKind kind, const PendulumState& final_state) {
  const auto& [cart_x, v, theta1, omega1, theta2, omega2] = final_state.x;
  (void)cart_x;
  const double w1 = omega1;
  const double w2 = omega2;
  double across = 0;
  double small_angles = 0;
  switch (kind) {
    case QuestionKind::Sphere1Position: across = std::sin(double{theta1}), small_angles = theta1; break;
    case QuestionKind::Sphere2Position: across = std::sin(double{theta2}), small_angles = theta2; break;
    case QuestionKind::Sphere1Velocity:
      across = v + std::cos(double{theta1}) * w1;
      small_angles = v + w1;
      break;
    case QuestionKind::Sphere2Velocity:
      across = v + std::cos(double{theta1}) * w1 + std::cos(double{theta2}) * w2;
      small_angles = v + w1 + w2;
      break;
  }
  EXPECT_EQ(across >= 0, small_angles >= 0) << "the drawn final state is too close to call";
  return across >= 0;
}

/// A reply that is right (or wrong) about the final state.
inline std::string reply_for(QuestionKind kind, const PendulumState& final_state, bool right) {
  const bool toward_right = right_or_plus(kind, final_state) == right;
  const bool position = kind == QuestionKind::Sphere1Position || kind == QuestionKind::Sphere2Position;
  if (position) return toward_right ? "D" : "S";
  return toward_right ? "+" : "-";
}

/// Keys with checks of the screen at the wait where each checked key is about to be typed.
class GameScript {
 public:
  using Check = std::function<void(const Adapter&)>;

  GameScript& key(std::string k = " ") {
    keys_.push_back(std::move(k));
    return *this;
  }
  GameScript& line(std::string_view text) {
    append(keys_, line_keys(text));
    return *this;
  }
  /// Checks the screen when the program waits for the next key of the script.
  GameScript& expect(std::string what, Check check) {
    checks_[keys_.size()].push_back({std::move(what), std::move(check)});
    return *this;
  }
  /// Shorthand: a row reads exactly this text (padded with blanks to the width).
  GameScript& expect_row(std::string what, int row, std::string text, std::size_t width = 40) {
    return expect(std::move(what), [row, text = full_row(text, width)](const Adapter& screen) {
      EXPECT_EQ(row_of(screen, row), text) << "row " << row;
    });
  }

  const std::vector<std::string>& keys() const { return keys_; }

  /// Runs the checks from the rig's host; the rig must have been made with keys().
  void attach(Rig& rig) {
    rig.host.on_input_wait = [this, &rig](const Adapter& screen, int) {
      const std::size_t next = keys_.size() - rig.host.keys_left();
      auto found = checks_.find(next);
      if (found == checks_.end()) return;
      for (const auto& [what, check] : found->second) {
        SCOPED_TRACE("at the wait for key " + std::to_string(next) + ": " + what);
        check(screen);
      }
      checks_.erase(found);
    };
  }
  /// The checks whose wait never came.
  std::vector<std::string> unreached() const {
    std::vector<std::string> names;
    for (const auto& [index, list] : checks_)
      for (const auto& named : list) names.push_back(named.what);
    return names;
  }

 private:
  struct Named {
    std::string what;
    Check check;
  };
  std::vector<std::string> keys_;
  std::map<std::size_t, std::vector<Named>> checks_;
};

/// One test as the player plays it: both answers right or not, and the stake typed ("" for the
/// example, which asks none).
struct TestPlay {
  bool right = true;
  std::string stake;
};

/// The keys and checks of one test from its first question to the key after the verdict.
inline void play_test(GameScript& script, int test_number, const PendulumState& final_state, const TestPlay& play) {
  const QuizVariant& v = quiz_variant(test_number);
  const Question& q1 = question(v.questions[0]);
  const Question& q2 = question(v.questions[1]);
  const std::string t = "test " + std::to_string(test_number) + ": ";
  script.expect_row(t + "first question's prompt", 12, std::string(q1.prompt))
      .expect_row(t + "first question's text", 11, std::string(q1.text_lines.back()))
      .expect_row(t + "second question not yet asked", 16, "")
      .line(reply_for(v.questions[0], final_state, play.right))
      .expect_row(t + "second question's prompt", 16, std::string(q2.prompt))
      .line(reply_for(v.questions[1], final_state, true));
  if (!play.stake.empty()) {
    script.expect_row(t + "stake prompt", 13, "Quanto scommetti ? ").line(play.stake);
  }
  script.expect_row(t + "announcement of the check", 13, "    Bene, ora vediamo se hai ragione")
      .key()
      .expect_row(t + "verdict", 21,
                  play.right ? "      Complimenti, hai indovinato!" : " Mi dispiace, la tua risposta e'errata.")
      .key();
}

}  // namespace morbi::test

namespace morbi::test {

/// The checks and keys of run_game from the example-test screen to the key after the result
/// screen: `finals` holds the final states of the example and the four tests, in the order drawn.
inline void play_game(GameScript& script, const std::vector<PendulumState>& finals, bool example_right,
                      const std::array<TestPlay, 4>& plays) {
  const char* example[] = {"Ora ti verra'mostrato un test di esempio", "fuori quota. Osservando il solo moto del",
                           "carrello per 1 secondo a partire da con-", "dizioni iniziali stabilite a caso dovrai",
                           "dire se la sfera 1 si trova a sinistra o", "a destra rispetto alla verticale passan-",
                           "te per il carrello,  e se la sfera  2 si", "trova a sinistra o a destra rispetto al-",
                           "la verticale passante per la sfera 1."};
  script.expect_row("example screen starts on row 2", 1, "");
  for (int i = 0; i < 9; ++i) script.expect_row("example screen", i + 2, example[i]);
  script.key();
  play_test(script, 1, finals.at(0), {example_right, ""});

  script.expect_row("betting begins", 5, "Questo  era un  semplice esempio, ma da")
      .expect_row("betting begins", 6, "ora incomincerai a scommettere veramen-")
      .expect_row("betting begins", 7, "te.")
      .key();

  for (int t = 1; t <= 4; ++t) {
    const std::string what = "listing of test " + std::to_string(t);
    script.expect_row(what, 6, std::string(17, ' ') + "TEST " + std::to_string(t))
        .expect_row(what, 7, "")
        .expect_row(what, 8, "Le domande cui sarai sottoposto sono:")
        .expect_row(what, 9, "");
    int row = 10;
    for (QuestionKind kind : quiz_variant(t).questions) {
      const Question& q = question(kind);
      for (std::string_view text : q.text_lines) script.expect_row(what, row++, std::string(text));
      script.expect_row(what, row++, std::string(q.listing_end));
    }
    script.expect_row(what, row, "").key();
    play_test(script, t, finals.at(static_cast<std::size_t>(t)), plays[static_cast<std::size_t>(t - 1)]);
  }
}

/// The losing frame's rows 9 to 17 on the 80-column screen, with the two lines inside it.
inline void expect_losing_frame(GameScript& script, const std::string& lost_line) {
  std::string bar;
  for (int i = 0; i < 30; ++i) bar += "═";
  const std::string margin(24, ' ');
  auto inside = [&](const std::string& text) {
    return margin + "║ " + text + std::string(29 - text.size(), ' ') + "║";
  };
  script.expect_row("losing frame", 9, margin + "╔" + bar + "╗", 80)
      .expect_row("losing frame", 11, inside(lost_line), 80)
      .expect_row("losing frame", 15, inside("    SEI FUORI CLASSIFICA"), 80)
      .expect_row("losing frame", 17, margin + "╚" + bar + "╝", 80)
      .expect("losing frame in yellow", [](const Adapter& screen) {
        EXPECT_EQ(screen.columns, 80);
        EXPECT_EQ(screen.text_attr(9, 25), 0x0E);
        EXPECT_EQ(screen.text_attr(11, 31), 0x0E);
      });
  for (int row : {10, 12, 13, 14, 16}) script.expect_row("losing frame", row, inside(""), 80);
}

}  // namespace morbi::test
