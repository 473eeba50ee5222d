// Speed of the hot paths: the integrator, a drawn run, the renderer and the panel fill, the
// window's own scaler and caption bar, and a whole game on the script host.
// Run: build/bin/morbilantesca-bench (figures in docs/performance.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/kit/render.h"
#include "hosts/sdl/sharp_scaler.h"
#ifdef MORBI_BENCH_SDL_RENDERER
#include <SDL.h>

#include "hosts/sdl/caption_bar.h"
#include "hosts/sdl/renderer_picture.h"
#include "hosts/sdl/window_layout.h"
#endif
#ifdef MORBI_BENCH_CLASS
#include "class/replay_check.h"
#endif
#include "scene/scene.h"
#include "sim/model.h"
#include "tools/rig/script_rig.h"

namespace morbi {
namespace {

// One step of the integrator. The upturned pendulum runs away, so the state goes back to the
// start of the run every 20 steps (a test's run): the steps work on the numbers a game sees,
// not on ever larger ones.
void BM_GillStep(benchmark::State& state) {
  test::Rig rig;
  rig.p.sim.initial = InitialConditions{0, -30, 10, 0.2f, 0.1f, -0.3f};
  begin_run(rig.p.con.data(), rig.p.sim);
  const PendulumState start_state = rig.p.sim.state;
  const auto start_run_data = rig.p.sim.run_data;
  int steps = 0;
  for (auto _ : state) {
    gill_step(rig.p.sim.physical, rig.p.sim.gill, rig.p.sim.state, rig.p.sim.run_data);
    benchmark::DoNotOptimize(rig.p.sim.state.x);
    if (++steps == 20) {
      steps = 0;
      rig.p.sim.state = start_state;
      rig.p.sim.run_data = start_run_data;
    }
  }
}
BENCHMARK(BM_GillStep);

// A test's replay: the scene, 20 steps with the pendulum drawn, ticks and readouts, on the
// script host (virtual time, so only the computing and drawing count).
void BM_TestRunWithDrawing(benchmark::State& state) {
  test::Rig rig;
  rig.p.sim.initial = InitialConditions{0, -30, 10, 0.2f, 0.1f, -0.3f};
  rig.p.sim.run = RunSettings{.end_time_s = 0.95f, .pendulum = PendulumView::Shown};
  rig.p.game.stakes = Stakes::Taken;
  // A test's run shows 21 displays, each with its tick.
  simulate_pendulum(rig.p.con, rig.p.sim);
  const auto ticks = std::count_if(rig.host.tones().begin(), rig.host.tones().end(),
                                   [](const ToneEvent& tone) { return tone.frequency_hz == 300; });
  if (ticks != 21) {
    state.SkipWithError("a test's run did not sound 21 ticks");
    return;
  }
  for (auto _ : state) {
    simulate_pendulum(rig.p.con, rig.p.sim);
    benchmark::DoNotOptimize(rig.p.sim.state.x);
  }
}
BENCHMARK(BM_TestRunWithDrawing)->Unit(benchmark::kMicrosecond);

void fill_pattern(Adapter& screen) {
  for (std::size_t i = 0; i < screen.graphics.size(); ++i) screen.graphics[i] = static_cast<std::uint8_t>(i * 37);
  for (std::size_t i = 0; i < screen.text.size(); ++i)
    screen.text[i] = static_cast<std::uint8_t>(i % 2 ? 0x1E : 'A' + i % 26);
}

void BM_RenderGraphics(benchmark::State& state) {
  Adapter screen;
  screen.mode = ScreenMode::Graphics;
  screen.background = 4;
  fill_pattern(screen);
  RgbImage out;
  for (auto _ : state) {
    render(screen, false, out);
    benchmark::DoNotOptimize(out.rgb.data());
  }
}
BENCHMARK(BM_RenderGraphics)->Unit(benchmark::kMicrosecond);

void BM_RenderText80(benchmark::State& state) {
  Adapter screen;
  screen.mode = ScreenMode::Text;
  screen.columns = 80;
  screen.cursor_visible = true;
  fill_pattern(screen);
  RgbImage out;
  for (auto _ : state) {
    render(screen, true, out);
    benchmark::DoNotOptimize(out.rgb.data());
  }
}
BENCHMARK(BM_RenderText80)->Unit(benchmark::kMicrosecond);

// The largest fill of the game: the panel under the rail.
void BM_PanelFill(benchmark::State& state) {
  test::Rig rig;
  Console& con = rig.con;
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(4, 0);
  for (auto _ : state) {
    state.PauseTiming();
    con.clear();
    draw_rail_and_panel(rig.p.con);
    con.filled_box(42, 24, 278, 62, 0);
    state.ResumeTiming();
    con.fill(50, 50, 2, 1);
  }
}
BENCHMARK(BM_PanelFill)->Unit(benchmark::kMicrosecond);

// The window's own scaler (no graphics processor) on the graphics screen, at window sizes of
// 640×480, 1280×960 and 1920×1440: the whole picture as after a resize, and one display of a
// run, where the cart and the pendulum change 40 of the image's 200 rows.
struct ScalerSetup {
  explicit ScalerSetup(const benchmark::State& state)
      : w(static_cast<int>(state.range(0))),
        h(static_cast<int>(state.range(1))),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    screen.mode = ScreenMode::Graphics;
    screen.background = 1;
    fill_pattern(screen);
    render(screen, false, image);
  }
  std::size_t draw() { return scaler.draw(image, OutputPixels{pixels.data(), w * 4, w, h, PixelLayout{}}).rows.size(); }
  int w, h;
  Adapter screen;
  RgbImage image;
  SharpScaler scaler;
  std::vector<std::uint32_t> pixels;
};

void BM_SharpScaleWhole(benchmark::State& state) {
  ScalerSetup setup(state);
  for (auto _ : state) {
    setup.scaler.forget();
    benchmark::DoNotOptimize(setup.draw());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SharpScaleWhole)->Args({640, 480})->Args({1280, 960})->Args({1920, 1440})->Unit(benchmark::kMicrosecond);

void BM_SharpScaleStep(benchmark::State& state) {
  ScalerSetup setup(state);
  setup.draw();
  int step = 0;
  for (auto _ : state) {
    // The rows a display of a run redraws: the cart's 16 and 24 of the pendulum's.
    ++step;
    for (int y = 80; y < 96; ++y) setup.screen.set_pixel(100 + step % 50, y, step & 3);
    for (int y = 120; y < 144; ++y) setup.screen.set_pixel(150 + step % 50, y, step & 3);
    render(setup.screen, false, setup.image);
    benchmark::DoNotOptimize(setup.draw());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SharpScaleStep)->Args({640, 480})->Args({1280, 960})->Args({1920, 1440})->Unit(benchmark::kMicrosecond);

// The yardstick for a frame: one copy of a window's worth of 32-bit pixels (memcpy), as
// tools/measure_window.sh compares the frames' 99th percentile with it.
void BM_WindowPixelsCopy(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1));
  std::vector<std::uint32_t> from(n, 0x00123456u), to(n, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n * sizeof(std::uint32_t));
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to.data());
}
BENCHMARK(BM_WindowPixelsCopy)->Args({960, 792})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

#ifdef MORBI_BENCH_SDL_RENDERER
// A new caption in the window without a graphics processor: the bar composed from its three
// lines and scaled into its place below the picture, in windows of 640×528 (the bar 1:1),
// 960×792 and full screen at 1920×1080.
void BM_CaptionBarChange(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const PictureRect bar_rect = lay_out_window(w, h, true).bar;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const std::vector<std::string> captions[2] = {
      {"S = left, D = right, then Enter", "Is sphere S1 left or right of the vertical through the cart?",
       "Example test, question 1 of 2: think of the last instant of the motion."},
      {"Stake: more than 0, at most 10000 lire", "You have won 2500 lire so far.", "Use a point for decimals: 0.5"}};
  SharpScaler scaler;
  RgbImage bar;
  int n = 0;
  for (auto _ : state) {
    compose_caption_bar(captions[++n & 1], bar);
    benchmark::DoNotOptimize(
        scaler.draw_in(bar, OutputPixels{pixels.data(), w * 4, w, h, PixelLayout{}}, bar_rect).rows.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptionBarChange)->Args({640, 528})->Args({960, 792})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The same picture drawn by SDL's software renderer into a surface of the window's size, as a
// window without a graphics processor drew it before our own scaler (upload, nearest into a
// target texture, linear to the window; no present).
void BM_RendererScaleWhole(benchmark::State& state) {
  ScalerSetup setup(state);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, setup.w, setup.h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    RendererPicture picture;
    for (auto _ : state) {
      picture.draw(renderer, setup.image);
      benchmark::ClobberMemory();
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_RendererScaleWhole)
    ->Args({640, 480})
    ->Args({1280, 960})
    ->Args({1920, 1440})
    ->Unit(benchmark::kMicrosecond);
#endif

// A whole game on the script host, from tools/bench/whole_game.keys on the clock 10:20:30 (the
// replies are right for the draws of that clock): start-up with the march, introduction, name,
// example, four tests with stakes, the result with the podium and the leaderboard, and no to
// every question of the closing menu, which ends the program.
std::string source_file(const std::string& name) {
  std::ifstream in(std::string(MORBI_SOURCE_DIR) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string whole_game_keys() { return source_file("tools/bench/whole_game.keys"); }

void BM_WholeScriptedGame(benchmark::State& state) {
  const std::string keys = whole_game_keys();
  if (keys.empty()) {
    state.SkipWithError("cannot read tools/bench/whole_game.keys");
    return;
  }
  for (auto _ : state) {
    test::Rig rig({.keys = keys, .ahead = "", .clock = "10:20:30"});
    try {
      program_entry(rig.p);
      state.SkipWithError("the game returned without ending from its closing menu");
      break;
    } catch (const ProgramEnd&) {
    } catch (const ScriptExhausted&) {
      state.SkipWithError("the key script ran out before the game ended");
      break;
    }
  }
}
BENCHMARK(BM_WholeScriptedGame)->Unit(benchmark::kMillisecond);

#ifdef MORBI_BENCH_CLASS
// The class server's replay of the golden winning game's record, up to its save: painting the
// pixels (argument 1) as a window would, or not (0), as the server does.
void BM_ClassReplay(benchmark::State& state) {
  const classroom::PictureShelf pictures({test::asset_dir()});
  const std::string keys = source_file("tests/golden/win/keys");
  const std::string board = source_file("tests/golden/win/board-before");
  const auto pixels = state.range(0) ? classroom::ReplayPixels::Painted : classroom::ReplayPixels::Skipped;
  for (auto _ : state) {
    const classroom::ReplayVerdict verdict = classroom::replay_record(pictures, "09:41:27", keys, board, {}, pixels);
    if (verdict.outcome != classroom::ReplayOutcome::Finished) {
      state.SkipWithError("the golden record placed nothing");
      break;
    }
  }
}
BENCHMARK(BM_ClassReplay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace morbi

BENCHMARK_MAIN();
