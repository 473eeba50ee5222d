// A window game that plays with a class (morbilantesca --class http://HOST:PORT): the run of
// games as hosts/classplay/class_run.h plays it, its exchanges made by libcurl on a thread of
// their own, so the window keeps drawing and closes at once while one is under way.
//
// The server is not trusted: every exchange is capped in size and time (class_exchange.h). A
// game's save waits for the answer to its result (the table then says what became of it); a
// result the server did not take is kept at once in a file of the player's own
// ("class-result.unsaved-<stamp>", as the desktop keeps a board's unsaved results), tried again
// while the game runs, and sent at the next start with the same server.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "console/host.h"
#include "hosts/class/class_exchange.h"
#include "hosts/classplay/class_run.h"

namespace morbi::classroom {

/// Starts a game on the class server at `url` ("http://HOST:PORT", a trailing "/" allowed);
/// throws std::runtime_error saying why the class cannot be joined.
ClassGame join_class(const std::string& url, const ExchangeLimits& limits = {});

class ClassPlayHost : public Host {
 public:
  /// Results kept by earlier games for the same server are sent from now on, one after another.
  ClassPlayHost(Host& inner, ClassGame game, ExchangeLimits limits = {});
  /// Waits a moment for a result on its way, then ends every exchange: a result not taken is in
  /// its file by then.
  ~ClassPlayHost() override;
  ClassPlayHost(const ClassPlayHost&) = delete;
  ClassPlayHost& operator=(const ClassPlayHost&) = delete;

  double now_s() override { return inner_.now_s(); }
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override { inner_.schedule_tone(tone); }
  std::string time_of_day() override { return run_.first().clock; }
  std::string timestamp() override { return inner_.timestamp(); }
  FileRead read_picture(std::string_view name) override { return inner_.read_picture(name); }
  FileUpdate update_data(std::string_view name, const FileChanger& change) override;
  std::string data_location(std::string_view name) override;
  /// The class result not taken, kept in its file (already, when the save failed).
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                           std::string* why) override;
  void report(std::string_view line) override { inner_.report(line); }
  void show_caption(const Caption& caption) override;

  /// The keys the program took so far, in the key-script form.
  std::string record() const;
  /// The games of the run so far, as the server answered them.
  std::vector<RunGame> games() const;
  /// From any thread: ends every exchange at once, as closing the window does.
  void stop();

 private:
  void keep_sending();
  void flush(bool ending = false);  // reports, removes and keeps files, on the game's thread
  void pump();                      // draws and handles the window's events

  Host& inner_;
  Exchanges exchanges_;
  KeyBuffer held_;                   // typed, not yet handed to the program
  const Adapter* screen_ = nullptr;  // the last one waited on, for drawing while a result is sent
  std::string board_;                // the run's board as its saves left it, as the replay's copy

  mutable std::mutex mutex_;  // guards run_ and stopping_
  std::condition_variable changed_;
  ClassRun run_;
  bool stopping_ = false;
  std::thread courier_;
};

}  // namespace morbi::classroom
