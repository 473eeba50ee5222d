// The window's measuring logs, written only when the environment names their files
// (MORBI_TONE_LOG, MORBI_FRAME_LOG): one line per tone scheduled and sounded, per frame
// presented, per stage of the start-up. Their formats are in docs/logs.md.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "console/host.h"
#include "hosts/sdl/tone_synth.h"

namespace morbi {

/// A log file the environment variable names; none when it is unset or empty, and a word on
/// stderr when it cannot be written.
class LogFile {
 public:
  LogFile(const char* variable, const char* what);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  explicit operator bool() const { return file_ != nullptr; }

 protected:
  std::FILE* file_ = nullptr;
};

class ToneLog : public LogFile {
 public:
  ToneLog() : LogFile("MORBI_TONE_LOG", "tone log") {}
  void scheduled(double clock_s, const ToneEvent& tone);
  void device_opened(double clock_s, double took_s);
  void device_closed(double clock_s);
  void started(const ToneStart& start);
  void flush();
};

struct StartupStage {
  const char* stage;
  double wall_s;
};

class FrameLog : public LogFile {
 public:
  FrameLog() : LogFile("MORBI_FRAME_LOG", "frame log") {}
  void start(const char* renderer, bool prompt_wakeups, std::initializer_list<StartupStage> stages);
  /// A frame presented: its whole cost, the rows drawn, and of the cost the rendering of the
  /// adapter's image and the present (the rest is the scaling).
  void frame(double clock_s, double wall_s, double cost_s, int rows, double render_s, double present_s);
  void late_wait(double deadline_s, double clock_s);
};

}  // namespace morbi
