// The host a game plays for a class on: the inner host (the window, the page) with the class's
// clock and board, one key handed at each wait for a key and recorded, the caption bar speaking
// of the class, and each game's save sending its result (class_run.h). How the exchanges are
// carried (a thread of libcurl in the window, the page's fetch) is the host's below it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "console/host.h"
#include "hosts/classplay/class_run.h"

namespace morbi::classroom {

class ClassHost : public Host {
 public:
  ClassHost(Host& inner, ClassGame game, ExchangeLimits limits = {});
  ClassHost(const ClassHost&) = delete;
  ClassHost& operator=(const ClassHost&) = delete;

  double now_s() override { return inner_.now_s(); }
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override { inner_.schedule_tone(tone); }
  std::string time_of_day() override { return run_.first().clock; }
  std::string timestamp() override { return inner_.timestamp(); }
  FileRead read_picture(std::string_view name) override { return inner_.read_picture(name); }
  /// The class board lives on the server: loading reads the copy the run keeps, and each game's
  /// save sends its result, waits for the answer, then changes the run's copy as the server's
  /// replay changes its own. A reset never reaches the class board.
  FileUpdate update_data(std::string_view name, const FileChanger& change) override;
  std::string data_location(std::string_view name) override;
  FileUpdate update_export(std::string_view name, const FileChanger& change) override {
    return inner_.update_export(name, change);
  }
  std::string export_location(std::string_view name) override { return inner_.export_location(name); }
  /// The class result not taken, kept in its file (already, when the save failed).
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                           std::string* why) override;
  bool sound_heard() override { return inner_.sound_heard(); }
  void report(std::string_view line) override { inner_.report(line); }
  void show_caption(const Caption& caption) override;
  void typed_keys(TypedKeys now) override { inner_.typed_keys(now); }

  /// The keys the program took so far, in the key-script form.
  std::string record() const;
  /// The games of the run so far, as the server answered them.
  std::vector<RunGame> games() const;

 protected:
  /// The run's news acted on, on the game's thread: reports, kept files, and the exchanges moved
  /// on where the host carries them on this thread.
  virtual void news() = 0;
  /// The longest a save waits for its answer (a game the server has not given a session yet,
  /// a server that keeps asking to try again): as long as three exchanges may take.
  std::chrono::milliseconds longest_save_wait() const { return 3 * limits_.deadline; }
  double longest_save_wait_s() const { return std::chrono::duration<double>(longest_save_wait()).count(); }
  /// Waits, drawing, until the save of game `index` has its answer (run_.save_settled) or
  /// longest_save_wait_s() has passed; called, and returning, with `lock` held.
  virtual void await_save(std::size_t index, std::unique_lock<std::mutex>& lock) = 0;
  /// Something the game did may have made an exchange due.
  virtual void moved() {}

  Host& inner_;
  const ExchangeLimits limits_;  // every exchange's caps, whatever carries it
  mutable std::mutex mutex_;     // guards run_ where another thread carries the exchanges
  ClassRun run_;
  KeyBuffer held_;                   // typed, not yet handed to the program
  const Adapter* screen_ = nullptr;  // the last one waited on, for drawing while a result is sent

 private:
  std::string board_;  // the run's board as its saves left it, as the replay's copy
};

}  // namespace morbi::classroom
