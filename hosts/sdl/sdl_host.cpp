#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "console/caption.h"
#include "hosts/kit/host_clock.h"
#include "hosts/kit/render.h"
#include "hosts/sdl/caption_bar_state.h"
#include "hosts/sdl/key_map.h"
#include "hosts/sdl/presented_picture.h"
#include "hosts/sdl/prompt_wakeups.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_display.h"
#include "hosts/sdl/wait_plan.h"
#include "hosts/sdl/window_devices.h"
#include "hosts/sdl/window_logs.h"

namespace morbi {

struct SdlHost::Impl {
  explicit Impl(const SdlHostChoices& chosen) : choices(chosen) { set_up(); }

  const SdlHostChoices choices;  // before everything that opens as they say
  WindowDevices devices{choices.look, choices.muted};
  SdlDisplay& display = devices.display();
  SdlAudio& audio = devices.audio();
  Palette palette = choices.look.palette;  // F12 switches it
  CaptionBarState bar{choices.look.captions};
  TypedKeys typed_keys = TypedKeys::ForNow;  // as the program last said
  PresentedPicture picture;                  // asked again when the window is exposed, resized or reset
  ToneLog tone_log;
  FrameLog frame_log;

  void set_up() {
    audio.set_silenced(choices.look.silenced);
    // The game has no use for the mouse: its motion need not wake the waits.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_StartTextInput();
    devices.log_start(frame_log);
  }
  ~Impl() { SDL_StopTextInput(); }

  double now() const { return devices.now_s(); }

  void show(const Adapter& screen, double t) {
    const double began = now();
    const RgbImage& image = picture.draw(screen, t, palette);
    if (bar.changed()) display.set_bar(bar.compose(choices.typed_ahead_words, choices.type_ahead));
    const double rendered = now();
    display.show(image);
    const double ended = now();
    picture.presented(screen, began, ended);
    if (frame_log)
      frame_log.frame(ended, wall_s(), picture.cost_s(), display.rows_shown(), rendered - began, display.present_s());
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
    if (drops_typed_key(choices.type_ahead, typed_keys) || !keys.push(std::move(key))) audio.blip();
    wake_sound();  // a key is often followed by a sound: have the device ready for it
  }

  // The host's own keys: the player's choices of how the game shows, which the program never sees.
  void switch_choice(KeyAction action) {
    switch (action) {
      case KeyAction::ToggleFullscreen: display.toggle_fullscreen(); break;
      case KeyAction::TogglePalette:
        palette = palette == Palette::Bright ? Palette::Standard : Palette::Bright;
        picture.show_again();
        break;
      case KeyAction::CycleCaptions: bar.cycle(); break;
      case KeyAction::ToggleSound: audio.set_silenced(!audio.silenced()); break;
      case KeyAction::Key:
      case KeyAction::None: break;
    }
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
            picture.show_again();
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        display.redraw_all();
        picture.show_again();
        break;
      case SDL_RENDER_TARGETS_RESET: picture.show_again(); break;
      case SDL_KEYDOWN: {
        const KeyPress press = map_key_press(event.key.keysym.sym, event.key.keysym.mod);
        if (press.action == KeyAction::Key) deliver(keys, press.key);
        else if (!event.key.repeat) switch_choice(press.action);  // a held host key switches once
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

  // Where a wait stands at `t`: what is due, wanted and waiting.
  WaitMoment moment(const Adapter& screen, const KeyBuffer& keys, double t, double deadline_s, bool timed) {
    WaitMoment at;
    at.now_s = t;
    at.timed = timed;
    at.deadline_s = deadline_s;
    at.keys_waiting = !keys.empty();
    at.frame_wanted = bar.changed() || picture.wanted(screen, t);
    at.frame_fits =
        !timed || picture.fits(t, deadline_s, display.waits_for_refresh() ? display.refresh_period_s() : 0.0);
    at.frame_due_s = picture.due_s(display.refresh_period_s());
    if (picture.blinks(screen)) at.next_blink_s = Blink::next(t);
    if (!timed) at.sound_rest_s = audio.sleep_due_s();
    return at;
  }

  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
    const bool timed = reason == WaitReason::Time;
    for (;;) {
      flush_sound();
      drain(keys);
      // The bar says how many keys wait for the pauses to come while the program is busy with
      // something else; at a wait for keys none is waiting (the program is about to take them),
      // so a key typed there never flashes the line.
      bar.note_waiting(timed ? keys.size() : 0);
      const double t = now();
      const WaitPlan plan = plan_wait(moment(screen, keys, t, deadline_s, timed));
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

Look SdlHost::look() const {
  Look look;
  impl_->display.windowed_size(look.width, look.height);
  look.fullscreen = impl_->display.fullscreen();
  look.palette = impl_->palette;
  look.captions = impl_->bar.choice();
  look.silenced = impl_->audio.silenced();
  return look;
}

void SdlHost::show_caption(const Caption& caption) { impl_->bar.set_caption(caption); }

void SdlHost::typed_keys(TypedKeys now) { impl_->typed_keys = now; }

bool SdlHost::sound_heard() { return impl_->audio.has_device() && !impl_->audio.silenced(); }

std::string SdlHost::timestamp() { return local_time("%Y%m%d-%H%M%S"); }

}  // namespace morbi
