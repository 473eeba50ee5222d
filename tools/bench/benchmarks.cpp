// Speed of the hot paths: the integrator, a drawn run, the renderer and the panel fill.
// Run: build/bin/morbilantesca-bench (figures in docs/performance.md).
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "console/render.h"
#include "sim/model.h"
#include "sim/scene.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

void BM_GillStep(benchmark::State& state) {
  test::Rig rig;
  rig.p.initial = InitialConditions{0, -30, 10, 0.2f, 0.1f, -0.3f};
  begin_run(rig.p);
  for (auto _ : state) {
    gill_step(rig.p);
    benchmark::DoNotOptimize(rig.p.state.x);
  }
}
BENCHMARK(BM_GillStep);

// A test's replay: the scene, 20 steps with the pendulum drawn, ticks and readouts, on the
// script host (virtual time, so only the computing and drawing count).
void BM_TestRunWithDrawing(benchmark::State& state) {
  test::Rig rig;
  rig.p.initial = InitialConditions{0, -30, 10, 0.2f, 0.1f, -0.3f};
  rig.p.run = RunSettings{0.95f, 1, 1};
  for (auto _ : state) {
    simulate_pendulum(rig.p);
    benchmark::DoNotOptimize(rig.p.state.x);
  }
}
BENCHMARK(BM_TestRunWithDrawing)->Unit(benchmark::kMicrosecond);

void fill_pattern(Adapter& screen) {
  for (std::size_t i = 0; i < screen.graphics.size(); ++i)
    screen.graphics[i] = static_cast<std::uint8_t>(i * 37);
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
    draw_rail_and_panel(rig.p);
    con.filled_box(42, 24, 278, 62, 0);
    state.ResumeTiming();
    con.fill(50, 50, 2, 1);
  }
}
BENCHMARK(BM_PanelFill)->Unit(benchmark::kMicrosecond);

// A whole game on the script host: start-up with the march, introduction, name, example, four
// tests with stakes, the result with the leaderboard, the closing menu.
const char* const kWholeGameKeys =
    "<Enter> <Enter> <Enter> Ada <Enter> "                    // introduction, name
    "<Enter> S <Enter> S <Enter> <Enter> <Enter> <Enter> "    // example test
    "<Enter> S <Enter> S <Enter> 100 <Enter> <Enter> <Enter> "  // test 1
    "<Enter> + <Enter> + <Enter> 100 <Enter> <Enter> <Enter> "  // test 2
    "<Enter> S <Enter> + <Enter> 100 <Enter> <Enter> <Enter> "  // test 3
    "<Enter> S <Enter> + <Enter> 100 <Enter> <Enter> <Enter> "  // test 4
    "<Enter> <Enter> <Enter> <Enter> <Enter> <Enter>";        // result, table, menu

void BM_WholeScriptedGame(benchmark::State& state) {
  for (auto _ : state) {
    test::Rig rig({.keys = kWholeGameKeys, .clock = "10:20:30"});
    try {
      program_entry(rig.p);
    } catch (const ProgramEnd&) {
    } catch (const ScriptExhausted&) {
      state.SkipWithError("the key script ran out before the game ended");
      break;
    }
  }
}
BENCHMARK(BM_WholeScriptedGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morbi

BENCHMARK_MAIN();
