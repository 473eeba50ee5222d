/*
 * Holds the English text of the lab's captions as one table built at compile time, which
 * lab_caption() reads through a reference. Rows keyed by an enum are found by position, so they
 * stand in the enum's order. Each sentence is a pattern: the caption code picks a screen's three
 * lines, swaps in other sentences as the rank, the run or a refusal asks, and then fills the names
 * in braces. Those names are an agreement with that code and with the Italian table, and the
 * compiler does not check their spelling.
 */
#include "caption/lab_words.h"

namespace morbi::cues {

// Every call returns the same object. It is static, so the reference and the string_views taken
// from it stay valid after the call, which lines_of() needs while it holds lines copied from the
// table.
const LabWords& lab_english_words() {
  // The designated initializers must follow the order in which LabWords declares its members.
  // Names of outputs and components start in lower case and carry no full stop, since they land
  // inside other sentences: output 7 with rank 5 reads "Measuring the two angles added: O has rank
  // 5, not 6." Screen lines may use the names values_of() supplies, while {what}, {vector},
  // {first}, {second}, {seconds} and {typed} are filled only in the sentences made for them. A
  // screen line has to suit each state that does not replace it.
  static constexpr LabWords words{
      .output = {{{
          {LabOutput::CartPosition, "the cart's position"},
          {LabOutput::Rod1Angle, "rod 1's angle"},
          {LabOutput::Rod2Angle, "rod 2's angle"},
          {LabOutput::CartVelocity, "the cart's velocity"},
          {LabOutput::Rod1AngularVelocity, "rod 1's angular velocity"},
          {LabOutput::Rod2AngularVelocity, "rod 2's angular velocity"},
          {LabOutput::AnglesAdded, "the two angles added"},
          {LabOutput::S1Position, "S1's horizontal position"},
          {LabOutput::S1Velocity, "S1's horizontal velocity"},
      }}},
      .hidden =
          {
              .component = {"the cart's position", "the cart's velocity", "rod 1's angle", "rod 1's angular velocity",
                            "rod 2's angle", "rod 2's angular velocity"},
              .one = "{what} cannot be told.",
              .two = "{what} cannot be told.",
              .combination = "the combination ({vector}) cannot be told.",
              .joined = "{first} and {second}",
          },
      .screen = {{{
          {LabScreen::Welcome,
           {"Enter: to the menu of what is measured. F: leave",
            "Choose what is measured and see whether the whole state can be told from it;",
            "choose the error's speed and watch the estimator rebuild the pendulum."}},
          {LabScreen::Outputs,
           {"Choose what is measured: a digit from 1 to 9, then Enter",
            "1 the cart, 2 and 3 the rods' angles, 4-6 the velocities, 7-9 sums of two.", "Esc leaves the lab."}},
          {LabScreen::Observability,
           {"Enter: choose the error's eigenvalues. Esc: another output. F: leave", "Measuring {output}: O has rank 6.",
            "det O = {det}: the whole state can be told from this one output."}},
          {LabScreen::Eigenvalues,
           {"Type a speed s or six eigenvalues separated by commas, then Enter",
            "s = 5 places -5, -5.1, ..., -5.5; -2+3i stands for the pair -2+3i and -2-3i.",
            "Esc: back to the output."}},
          {LabScreen::Gains,
           {"Enter: choose the start. Esc: other eigenvalues. F: leave",
            "The gains l1...l6 with {digits} significant digits, and the eigenvalues they give.",
            "The error dies away at least as fast as e^({slowest} t)."}},
          {LabScreen::Start,
           {"Choose the start: a digit from 1 to 6, then Enter",
            "1 the lesson's, 2 a larger swing, 3 the estimator from zero, real one linear;",
            "4 to 6 the same with the game's own pendulum. Esc: back to the gains."}},
          {LabScreen::Noise,
           {"Choose the noise on the measurement: 0, 1 or 2, then Enter",
            "0 none, 1 small ({small}), 2 large ({large}): the same at every run.", "Esc: back to the start."}},
          {LabScreen::Comparison,
           {"{model} on the left, the estimator's on the right.", "Measuring {output}; {noise}.",
            "Beneath, the error (1e2 to 1e-4, a tick a second). R: again. Esc: back. F: leave"}},
          {LabScreen::ComparisonOver,
           {"R: again. E: save as CSV. Enter: another output. Esc: back. F: leave", "{within}", "{hidden}"}},
          {LabScreen::Growing,
           {"Enter: see the gains and watch. Esc: other eigenvalues. F: leave",
            "A real part of 0 or more: the error will grow, not die away. Watch it.", ""}},
          {LabScreen::Leaving, {"Enter or F: leave the lab. Esc: stay.", "Leave the observer lab?", ""}},
      }}},
      .unobservable = {"Enter: choose the error's eigenvalues. Esc: another output. F: leave",
                       "Measuring {output}: O has rank {rank}, not 6.", "{hidden}"},
      .gains_hidden = "{count} eigenvalues stay the pendulum's own: the output cannot see them.",
      .gains_hidden_one = "1 eigenvalue stays the pendulum's own: the output cannot see it.",
      .gains_short = "Even with {digits} digits an eigenvalue moves by {miss} per second.",
      .noise_name = {{{
          {LabNoise::None, "without noise"},
          {LabNoise::Small, "with small noise"},
          {LabNoise::Large, "with large noise"},
      }}},
      .within = "The rebuilt pendulum is within a pixel of the real one from {seconds} seconds on.",
      .never = "The rebuilt pendulum never stays within a pixel of the real one for a second.",
      .linear = "The real pendulum (linear)",
      .game = "The game's own pendulum",
      .game_off = "The game's pendulum moves in steps of 0.05 s, single precision: {off} px off.",
      .grew = "The error grew {growth} times: with a real part of 0 or more it never dies away.",
      .saved = "Saved as {file} in the player's folder: t, both states, y, noise.",
      .unsaved = "E could not write the run: the reason is in the program's report.",
      .refusal = {{{
          {LabRefusal::NotAChoice, "'{typed}' is not one of the choices."},
          {LabRefusal::NotANumber, "'{typed}' is not a number."},
          {LabRefusal::WrongCount, "Six eigenvalues are needed; {typed} were read."},
          {LabRefusal::NotDecaying, "{typed}: with a real part of 0 or more the error never dies away."},
          {LabRefusal::TooFast, "{typed}: too fast; at most 100 per second."},
          {LabRefusal::TooSlow, "{typed}: too slow to show; a real part at least 0.01 in size."},
      }}},
  };
  // Works only because words is constexpr. It compares the keys of the four enum-keyed tables with
  // their positions, so a new enum value stops the build here until its row is added. The text
  // itself is not looked at: a misspelt placeholder compiles and would reach the caption with its
  // braces.
  static_assert(complete(words), "a table of the lab's words misses a row or has one out of order");
  // No copy is made; the caller gets a const reference and cannot alter the words.
  return words;
}

}  // namespace morbi::cues
