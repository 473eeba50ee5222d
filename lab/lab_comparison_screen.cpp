// The live comparison: the real pendulum on the left and the rebuilt one on the right, drawn as
// the lesson's comparison draws them, the error's size beneath on a logarithmic scale, the time
// on the bottom row and, at the end, the time from which the two agree within a pixel.
#include <algorithm>
#include <cmath>
#include <string>

#include "caption/keyed.h"
#include "caption/lab_cues.h"
#include "console/rounding.h"
#include "lab/eigenvalue_entry.h"
#include "lab/estimator_gains.h"
#include "lab/lab_keys.h"
#include "lab/lab_screen_text.h"
#include "lab/lab_session.h"
#include "lab/run_export.h"
#include "scene/scene.h"
#include "sim/model.h"

namespace morbi::lab {
namespace {

// The two halves, as in the lesson: the cart's top-left corner and the pivot lie this far right
// of the position in pixels.
struct Half {
  double cart_offset;
  double pivot_offset;
};
constexpr Half kReal{128, 136};
constexpr Half kRebuilt{248, 256};

// The plot of the error: 1e2 at the top row, 1e-4 at the bottom one, 3 pixels a decade, its
// decades named beside it; the 8 s across the rest of the screen, a tick every second.
constexpr int kPlotLeft = 32;
constexpr int kPlotTop = 172;
constexpr int kPlotBottom = 190;
constexpr int kPixelsPerDecade = 3;
constexpr int kTopDecade = 2;
constexpr int kPlotAxis = 191;

int plot_y(double error) {
  const double decades = error > 0 ? kTopDecade - std::log10(error) : 99;
  return std::clamp(kPlotTop + static_cast<int>(std::lround(decades * kPixelsPerDecade)), kPlotTop, kPlotBottom);
}
int plot_x(std::size_t frame) {
  const double across = static_cast<double>(kGraphicsWidth - 1 - kPlotLeft) / kComparisonFrames;
  return std::min(kPlotLeft + static_cast<int>(std::lround(static_cast<double>(frame) * across)), kGraphicsWidth - 1);
}

// The decades' names, on the text rows whose middle their lines cross: 1e2 (y 172), 1 (y 178)
// and 1e-4 (y 190).
void draw_plot_labels(Console& con) {
  text_at(con, 22, 1, "1e2");
  text_at(con, 23, 1, "1");
  text_at(con, 24, 1, "1e-4");
}

// The top line: which real pendulum stands on the left.
constexpr cues::Keyed<cues::LabModel, std::string_view> kHeadings{{{
    {cues::LabModel::Linear, " Reale (lineare)    Pendolo ricostruito"},
    {cues::LabModel::Game, " Reale (del gioco)  Pendolo ricostruito"},
    {cues::LabModel::Nonlinear, " Reale non lineare  Pendolo ricostruito"},
}}};
static_assert(kHeadings.complete());

PendulumPose pose_of(const Half& half, const Vector& s) {
  PendulumPose pose;
  pose.P = static_cast<float>(drawn_position(s[kCartPosition]) * kPixelsPerMetre + half.pivot_offset);
  pose.a1 = static_cast<float>(-kRodLength * std::sin(s[kRod1Angle]));
  pose.b1 = static_cast<float>(kRodLength * std::cos(s[kRod1Angle]));
  pose.a2 = static_cast<float>(-kRodLength * std::sin(s[kRod2Angle]));
  pose.b2 = static_cast<float>(kRodLength * std::cos(s[kRod2Angle]));
  return pose;
}

int cart_left(const Half& half, const Vector& s) {
  return round_to_int(static_cast<float>(drawn_position(s[kCartPosition]) * kPixelsPerMetre + half.cart_offset));
}

std::string seconds_text(double t) {
  std::string text = decimal_text(t, 2);
  if (text.find('.') == std::string::npos) text += ".";
  while (text.size() - text.find('.') < 3) text += "0";
  return text;
}

void draw_plot_frame(Console& con) {
  con.filled_box(0, kPlotTop, kGraphicsWidth - 1, kPlotAxis, 0);
  // The axes in the text's colour, the error in the rods' green.
  con.line(kPlotLeft, kPlotAxis, kGraphicsWidth - 1, kPlotAxis, 3);
  for (int d = 0; d <= (kPlotBottom - kPlotTop) / kPixelsPerDecade; ++d) {
    const int y = kPlotTop + d * kPixelsPerDecade;
    con.line(kPlotLeft - 3, y, kPlotLeft - 1, y, 3);
  }
  // A tick every second along the axis.
  const int frames_a_second = static_cast<int>(std::lround(1 / kFrameSeconds));
  for (int s = 1; s * frames_a_second <= kComparisonFrames; ++s) {
    const int x = plot_x(static_cast<std::size_t>(s * frames_a_second));
    con.line(x, kPlotAxis - 2, x, kPlotAxis, 3);
  }
  draw_plot_labels(con);
}

// The pendulums and carts of one frame over a freshly painted scene. A rebuilt pendulum far off
// swings its rods anywhere above the plot, over the rail and the labels too, so all of that is
// painted afresh and the labels go on last.
void draw_frame(Console& con, const SpriteImage& cart, const ComparisonFrame& f, const LabSession& s) {
  con.filled_box(0, 0, kGraphicsWidth - 1, kPlotTop - 1, 2);
  draw_rail_and_panel(con);
  con.place(cart_left(kReal, f.real), kCartTop, cart, Placement::Xor);
  con.place(cart_left(kRebuilt, f.rebuilt), kCartTop, cart, Placement::Xor);
  draw_pendulum(con, pose_of(kReal, f.real));
  draw_pendulum(con, pose_of(kRebuilt, f.rebuilt));
  text_at(con, 1, 1, kHeadings[s.model]);
  text_at(con, 2, 1, " y = " + std::string(s.output->symbol) + "    rumore: " + noise_menu_name(s, *s.noise));
  // The full equations' step, said where the real pendulum stands.
  if (s.model == cues::LabModel::Nonlinear) text_at(con, 3, 1, " passi 0.0025 s");
  draw_plot_labels(con);
}

enum class RunEnd { Over, Replay, Back, Leave };

// The largest distance between the two pictures over the run's last second, pixels.
double largest_distance_at_the_end(const std::vector<ComparisonFrame>& frames) {
  double most = 0;
  for (const ComparisonFrame& f : frames)
    if (f.t >= frames.back().t - kWithinAtLeast - 1e-9) most = std::max(most, f.pixels);
  return most;
}

// A growth as a factor: "35", "2.4e5".
std::string growth_text(double factor) {
  if (!std::isfinite(factor)) return "?";
  if (factor < 1000) return decimal_text(factor, factor < 10 ? 1 : 0);
  const int exponent = static_cast<int>(std::floor(std::log10(factor)));
  std::string mantissa = decimal_text(factor / std::pow(10.0, exponent), 1);
  return mantissa + "e" + std::to_string(exponent);
}

// The keys read while the pendulums move: R starts again, Esc goes back, F leaves.
RunEnd key_during_run(Console& con) {
  const std::string key = con.poll_key();
  if (key.size() != 1) return RunEnd::Over;
  switch (key[0]) {
    case 'r':
    case 'R': return RunEnd::Replay;
    case kEscapeKey: return RunEnd::Back;
    case 'f':
    case 'F': return RunEnd::Leave;
    default: return RunEnd::Over;
  }
}

RunEnd play(Console& con, const LabSession& s, const SpriteImage& cart, const std::vector<ComparisonFrame>& frames) {
  draw_plot_frame(con);
  blank_row(con, 25);
  cues::say(con, lab_cue(s, cues::LabScreen::Comparison));
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const ComparisonFrame& f = frames[n];
    draw_frame(con, cart, f, s);
    if (n > 0) con.line(plot_x(n - 1), plot_y(frames[n - 1].error), plot_x(n), plot_y(f.error), 1);
    text_at(con, 25, 2, "t = " + seconds_text(f.t) + " s");
    con.pause(kFrameSeconds);
    if (const RunEnd key = key_during_run(con); key != RunEnd::Over) return key;
  }
  return RunEnd::Over;
}

}  // namespace

LabStep show_lab_comparison(Console& con, const LabSession& s) {
  ComparisonSetup setup;
  setup.c = s.output->c;
  setup.gains = s.printed.value;  // the gains as printed on the screen before
  setup.real_start = s.start->real;
  setup.rebuilt_start = s.start->rebuilt;
  setup.noise_amplitude = noise_amplitude(*s.noise, output_unit(s.output->c));
  setup.nonlinear = s.model == cues::LabModel::Nonlinear;
  if (s.model == cues::LabModel::Game) {
    // The game's own constants, read as every run of the game reads them.
    Simulation game;
    begin_run(con.data(), game);
    setup.game_steps = game.gill;
  }
  const std::vector<ComparisonFrame> frames = run_comparison(setup);
  const double within = time_within_a_pixel(frames);
  const bool grows = error_grows(placed_eigenvalues(s.wanted, s.seen.rank));

  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(4, 0);
  while (true) {
    con.clear();
    SceneState scene;
    draw_and_capture_cart(con, scene);
    switch (play(con, s, scene.cart_sprite, frames)) {
      case RunEnd::Replay: continue;
      case RunEnd::Back: return LabStep::Noise;
      case RunEnd::Leave: return LabStep::FKey;
      case RunEnd::Over: break;
    }
    cues::LabCue over = lab_cue(s, cues::LabScreen::ComparisonOver);
    if (s.model != cues::LabModel::Linear) over.run->off = decimal_text(largest_distance_at_the_end(frames), 1);
    if (grows) {
      over.run->growth = growth_text(error_growth(frames));
      text_at(con, 25, 17, "errore x " + over.run->growth);
    } else if (within >= 0) {
      over.run->within = seconds_text(within);
      con.line(plot_x(static_cast<std::size_t>(std::lround(within / kFrameSeconds))), kPlotTop,
               plot_x(static_cast<std::size_t>(std::lround(within / kFrameSeconds))), kPlotBottom, 3);
      text_at(con, 25, 17, "entro 1 pixel da " + over.run->within + " s");
    } else {
      text_at(con, 25, 16, "mai entro 1 px a lungo");
    }
    while (true) {
      cues::say(con, over);
      const LabKey key = wait_lab_key(con, true);
      if (key != LabKey::Export) {
        if (key == LabKey::Replay) break;
        return key == LabKey::Next ? LabStep::Outputs : key == LabKey::Back ? LabStep::Noise : LabStep::FKey;
      }
      // E: the run as CSV in the player's folder; the comparison's last frame stays.
      const ExportResult saved = export_run(con, comparison_csv(frames));
      over.run->saved = saved.saved ? saved.name : "";
      over.run->unsaved = !saved.saved;
      over.run->downloaded = saved.downloaded;
      con.report(saved.saved ? "the lab's run is saved as " + saved.where
                             : "the lab's run could not be saved: " + saved.why);
      blank_row(con, 24, 6);
      text_at(con, 24, 6, saved.saved ? "E: " + saved.name : "E: non salvato");
    }
  }
}

}  // namespace morbi::lab
