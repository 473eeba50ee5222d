/*
 * Writes tone and frame measurements as plain text lines to files that environment variables name.
 * The base class opens the file in its constructor and closes it in its destructor. Without a
 * file, file_ stays null and each write is skipped, so callers need no check of their own. Lines
 * that begin with # are events and headings among the tone and frame lines.
 */
#include "hosts/sdl/window_logs.h"

#include <cstdlib>

namespace morbi {

LogFile::LogFile(const char* variable, const char* what) {
  const char* path = std::getenv(variable);
  if (!path || !*path) return;
  // Opening with "w" empties a log left by an earlier run. When it fails, file_ stays null and the
  // game goes on without the log.
  file_ = std::fopen(path, "w");
  if (!file_) std::fprintf(stderr, "morbilantesca: cannot write the %s %s\n", what, path);
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

void ToneLog::scheduled(double clock_s, const ToneEvent& tone) {
  if (!file_) return;
  std::fprintf(file_, "%.6f %.6f %g %.4f %s\n", clock_s, tone.start_s, tone.frequency_hz, tone.duration_ticks,
               tone.foreground ? "MF" : "MB");
  std::fflush(file_);  // readable while the game runs
}

// Not flushed here: the line may sit in the buffer until the next scheduled(), flush() or the
// closing of the file.
void ToneLog::device_opened(double clock_s, double took_s) {
  if (file_) std::fprintf(file_, "# sound device opened %.6f in %.6f\n", clock_s, took_s);
}

void ToneLog::device_closed(double clock_s) {
  if (file_) std::fprintf(file_, "# sound device closed %.6f\n", clock_s);
}

void ToneLog::started(const ToneStart& start) {
  if (file_) std::fprintf(file_, "# started %.6f %.6f %g\n", start.scheduled_s, start.sounded_s, start.frequency_hz);
}

void ToneLog::flush() {
  if (file_) std::fflush(file_);
}

void FrameLog::start(const char* renderer, bool prompt_wakeups, std::initializer_list<StartupStage> stages) {
  if (!file_) return;
  std::fprintf(file_, "# renderer %s\n", renderer);
  std::fprintf(file_, "# wake-ups %s\n", prompt_wakeups ? "prompt" : "ordinary");
  // The times are points on the wall clock, not durations: a stage's length is its time less that
  // of the stage before.
  for (const StartupStage& s : stages) std::fprintf(file_, "# startup %s %.6f\n", s.stage, s.wall_s);
}

void FrameLog::frame(double clock_s, double wall_s, double cost_s, int rows, double render_s, double present_s) {
  if (!file_) return;
  std::fprintf(file_, "%.6f %.6f %.6f %d %.6f %.6f\n", clock_s, wall_s, cost_s, rows, render_s, present_s);
  std::fflush(file_);  // readable while the game runs
}

void FrameLog::late_wait(double deadline_s, double clock_s) {
  if (file_) std::fprintf(file_, "# late wait %.6f %.6f\n", deadline_s, clock_s);
}

}  // namespace morbi
