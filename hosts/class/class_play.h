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
#include "hosts/classplay/class_host.h"
#include "hosts/classplay/class_run.h"

namespace morbi::classroom {

/// Starts a game on the class server at `url` ("http://HOST:PORT", a trailing "/" allowed);
/// throws std::runtime_error saying why the class cannot be joined.
ClassGame join_class(const std::string& url, const ExchangeLimits& limits = {});

class ClassPlayHost : public ClassHost {
 public:
  /// Results kept by earlier games for the same server are sent from now on, one after another.
  ClassPlayHost(Host& inner, ClassGame game, ExchangeLimits limits = {});
  /// Waits a moment for a result on its way, then ends every exchange: a result not taken is in
  /// its file by then.
  ~ClassPlayHost() override;

  void collect_keys(KeyBuffer& keys) override;
  /// From any thread: ends every exchange at once, as closing the window does.
  void stop();

 private:
  void news() override { flush(); }
  void await_save(std::size_t index, std::unique_lock<std::mutex>& lock) override;
  void moved() override { changed_.notify_all(); }
  void keep_sending();
  void flush(bool ending = false);  // reports, removes and keeps files, on the game's thread
  void pump();                      // draws and handles the window's events

  Exchanges exchanges_;
  std::condition_variable changed_;
  bool stopping_ = false;  // under mutex_
  std::thread courier_;
};

}  // namespace morbi::classroom
