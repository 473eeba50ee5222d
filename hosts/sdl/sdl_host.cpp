#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "console/caption.h"
#include "console/frame_change.h"
#include "console/host_clock.h"
#include "console/render.h"
#include "hosts/sdl/audio_opening.h"
#include "hosts/sdl/caption_bar.h"
#include "hosts/sdl/frame_budget.h"
#include "hosts/sdl/key_map.h"
#include "hosts/sdl/prompt_wakeups.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_display.h"
#include "hosts/sdl/sdl_session.h"
#include "hosts/sdl/wait_plan.h"
#include "hosts/sdl/window_logs.h"

namespace morbi {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Seconds since 1970 to the microsecond, comparable with the shell's $EPOCHREALTIME.
double wall_s() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count()) / 1e6;
}
// When the program and its libraries were loaded, before main() runs: the start of the
// start-up the frame log breaks down.
const double kLoadedWallS = wall_s();

}  // namespace

struct SdlHost::Impl {
  explicit Impl(const SdlHostChoices& chosen) : choices(chosen) { set_up(); }

  const SdlHostChoices choices;            // before everything that opens as they say
  bool prompt = request_prompt_wakeups();  // before SDL starts its threads, which inherit it
  double host_wall_s = wall_s();
  SdlSession session;  // first in, last out: SDL is up for everything below
  double video_wall_s = wall_s();
  Uint64 start_counter = SDL_GetPerformanceCounter();
  double counter_period_s = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  // The sound device opens while the window does: on a desktop's sound server that takes
  // as long as the window.
  AudioOpening opening_audio{[this] { return now(); }, choices.muted};
  SdlDisplay display{WindowStart{choices.look.width, choices.look.height, choices.look.fullscreen,
                                 choices.look.captions != CaptionChoice::Off}};
  double window_wall_s = wall_s();
  std::unique_ptr<SdlAudio> audio_device = opening_audio.get();
  SdlAudio& audio = *audio_device;
  double sound_wall_s = wall_s();
  Palette palette = choices.look.palette;          // F12 switches it
  CaptionChoice captions = choices.look.captions;  // F1 steps through the choices
  Caption caption;                                 // the program's current one
  std::size_t waiting_shown = 0;                   // keys typed ahead, as the bar says them
  RgbImage bar;
  bool bar_changed = true;  // the bar is to be composed and shown at the next frame
  ToneLog tone_log;
  FrameLog frame_log;

  RgbImage image;
  FrameChange frame;  // asked again when the window is exposed, resized or reset
  double last_frame_s = -kInfinity;
  double frame_cost_s = 0;  // how long the last frame took to draw and present
  FrameBudget budget;

  void set_up() {
    audio.set_silenced(choices.look.silenced);
    // The game has no use for the mouse: its motion need not wake the waits.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_StartTextInput();
    frame_log.start(display.renderer_name(), prompt,
                    {{"loaded", kLoadedWallS},
                     {"main", host_wall_s},
                     {"video", video_wall_s},
                     {"window", window_wall_s},
                     {"sound", sound_wall_s},
                     {"host", wall_s()}});
  }
  ~Impl() { SDL_StopTextInput(); }

  double now() const { return static_cast<double>(SDL_GetPerformanceCounter() - start_counter) * counter_period_s; }

  bool frame_wanted(const Adapter& screen, double t) { return bar_changed || frame.wanted(screen, t); }
  // At most one frame a refresh (a little early is fine: vsync holds the rest).
  double frame_due() const { return last_frame_s + 0.9 * display.refresh_period_s(); }

  void show(const Adapter& screen, double t) {
    const double began = now();
    const bool cursor_on = frame.cursor_on(screen, t);
    render(screen, cursor_on, image, palette);
    if (bar_changed) show_bar();
    display.show(image);
    frame.shown(screen, cursor_on);
    last_frame_s = now();
    frame_cost_s = last_frame_s - began;
    budget.add(frame_cost_s, last_frame_s);
    if (frame_log) frame_log.frame(last_frame_s, wall_s(), frame_cost_s, display.rows_shown());
  }

  // The bar of the current caption in the chosen language, or none.
  void show_bar() {
    bar_changed = false;
    if (captions == CaptionChoice::Off) {
      display.set_bar(nullptr);
      return;
    }
    compose_caption_bar(lines_with_typed_ahead(caption, captions, waiting_shown, choices.typed_ahead_words), bar);
    display.set_bar(&bar);
  }

  // The sound device opens again after silence closed it; the tone log tells when, and when
  // each tone began to sound.
  void wake_sound() {
    if (audio.awake()) return;
    const double began = now();
    audio.wake();
    if (audio.awake()) tone_log.device_opened(began, now() - began);
  }
  void flush_sound() {
    const bool was_awake = audio.awake();
    audio.flush();
    if (!tone_log) return;
    if (was_awake && !audio.awake()) tone_log.device_closed(now());
    ToneStart start;
    while (audio.take_start(start)) tone_log.started(start);
    tone_log.flush();
  }

  void deliver(KeyBuffer& keys, std::string key) {
    // A full buffer drops the key with a blip, as the old keyboard did; so does a moment that
    // passes when the teacher chose to drop what is typed during one.
    if (drops_typed_key(choices.type_ahead, caption) || !keys.push(std::move(key))) audio.blip();
    wake_sound();  // a key is often followed by a sound: have the device ready for it
  }

  void handle(const SDL_Event& event, KeyBuffer& keys) {
    switch (event.type) {
      case SDL_QUIT: throw ProgramEnd{0};
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: throw ProgramEnd{0};
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_ENTER:
          case SDL_WINDOWEVENT_LEAVE:
          case SDL_WINDOWEVENT_MOVED: break;  // the picture is still there
          default:                            // exposed, resized, restored: draw the whole picture again
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) display.note_resize();
            display.redraw_all();
            frame.show_again();
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        display.redraw_all();
        frame.show_again();
        break;
      case SDL_RENDER_TARGETS_RESET: frame.show_again(); break;
      case SDL_KEYDOWN: {
        const KeyPress press = map_key_press(event.key.keysym.sym, event.key.keysym.mod);
        if (press.action == KeyAction::ToggleFullscreen) {
          if (!event.key.repeat) display.toggle_fullscreen();
        } else if (press.action == KeyAction::TogglePalette) {
          if (!event.key.repeat) {
            palette = palette == Palette::Bright ? Palette::Standard : Palette::Bright;
            frame.show_again();
          }
        } else if (press.action == KeyAction::CycleCaptions) {
          if (!event.key.repeat) {
            captions = next_caption_choice(captions);
            bar_changed = true;
          }
        } else if (press.action == KeyAction::ToggleSound) {
          if (!event.key.repeat) audio.set_silenced(!audio.silenced());
        } else if (press.action == KeyAction::Key) {
          deliver(keys, press.key);
        }
        break;
      }
      case SDL_TEXTINPUT:
        for (std::string& key : keys_from_text(event.text.text)) deliver(keys, std::move(key));
        break;
      default: break;
    }
  }

  void drain(KeyBuffer& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, keys);
  }

  // The bar says how many keys wait for the pauses to come while the program is busy with
  // something else; at a wait for keys none is waiting (the program is about to take them), so
  // a key typed there never flashes the line.
  void note_waiting(std::size_t waiting) {
    if (waiting == waiting_shown) return;
    waiting_shown = waiting;
    if (captions != CaptionChoice::Off) bar_changed = true;
  }

  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
    const bool timed = reason == WaitReason::Time;
    for (;;) {
      flush_sound();
      drain(keys);
      note_waiting(timed ? keys.size() : 0);
      const double t = now();
      WaitMoment at;
      at.now_s = t;
      at.timed = timed;
      at.deadline_s = deadline_s;
      at.keys_waiting = !keys.empty();
      at.frame_wanted = frame_wanted(screen, t);
      at.frame_fits =
          !timed || budget.fits(t, deadline_s, display.waits_for_refresh() ? display.refresh_period_s() : 0.0);
      at.frame_due_s = frame_due();
      if (frame.blinks(screen)) at.next_blink_s = Blink::next(t);
      if (!timed) at.sound_rest_s = audio.sleep_due_s();
      const WaitPlan plan = plan_wait(at);
      switch (plan.step) {
        case WaitStep::Return:
          if (plan.late) frame_log.late_wait(deadline_s, t);
          return;
        case WaitStep::ShowAndReturn: show(screen, t); return;
        case WaitStep::Show: show(screen, t); break;
        case WaitStep::Sleep:
          sleep_precisely(plan.until_s - t);
          if (now() >= deadline_s - kWaitSpinS)
            while (now() < deadline_s) {}
          break;
        case WaitStep::AwaitEvent: {
          SDL_Event event;
          if (SDL_WaitEventTimeout(&event, plan.timeout_ms)) handle(event, keys);
          break;
        }
      }
    }
  }
};

SdlHost::SdlHost(platform::FilePlaces places, const SdlHostChoices& choices)
    : DesktopHost(std::move(places)), impl_(std::make_unique<Impl>(choices)) {}
SdlHost::~SdlHost() = default;

double SdlHost::now_s() { return impl_->now(); }

void SdlHost::collect_keys(KeyBuffer& keys) {
  impl_->flush_sound();
  impl_->drain(keys);
}

void SdlHost::wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
  impl_->wait(screen, keys, deadline_s, reason);
}

void SdlHost::schedule_tone(const ToneEvent& tone) {
  impl_->tone_log.scheduled(impl_->now(), tone);
  impl_->wake_sound();
  impl_->audio.schedule(tone);
}

std::string SdlHost::time_of_day() { return impl_->choices.clock.value_or(local_time("%H:%M:%S")); }

WindowLook SdlHost::look() const {
  WindowLook look;
  impl_->display.windowed_size(look.width, look.height);
  look.fullscreen = impl_->display.fullscreen();
  look.palette = impl_->palette;
  look.captions = impl_->captions;
  look.silenced = impl_->audio.silenced();
  return look;
}

void SdlHost::show_caption(const Caption& caption) {
  impl_->caption = caption;
  // Without captions no frame is drawn for it: the window shows just what it would without.
  if (impl_->captions != CaptionChoice::Off) impl_->bar_changed = true;
}

std::string SdlHost::timestamp() { return local_time("%Y%m%d-%H%M%S"); }

}  // namespace morbi
