// A window game that plays with a class (morbilantesca --class http://HOST:PORT): at the clock the
// class server gives, on the class board as it is, with one key handed to the program at each
// wait for a key, as the replay runner hands them, and recorded so. The program's save of its
// result sends the record; the server replays it and places what the game really gives.
//
// The server is not trusted: every exchange is capped in size and time (class_exchange.h) and
// runs on a thread of its own, so the window keeps drawing and closes at once while one is under
// way. A result the server did not take is kept at once in a file of the player's own
// ("class-result.unsaved-<stamp>", as the desktop keeps a board's unsaved results), tried again
// while the game runs, and sent at the next start with the same server.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/host.h"
#include "hosts/class/class_exchange.h"

namespace morbi::classroom {

struct ClassGame {
  std::string server;  // "http://HOST:PORT"
  std::string session;
  std::string clock;  // "HH:MM:SS"
  std::string board;  // the class board's file as the server sent it
  std::string class_name;
};

/// The data file's name for kept class results: "class-result.unsaved-<stamp>" in the player's folder.
inline constexpr std::string_view kKeptClassResults = "class-result";

/// Starts a game on the class server at `url` ("http://HOST:PORT", a trailing "/" allowed);
/// throws std::runtime_error saying why the class cannot be joined.
ClassGame join_class(const std::string& url, const ExchangeLimits& limits = {});

class ClassPlayHost : public Host {
 public:
  /// Results kept by earlier games for the same server are sent from now on, one after another.
  ClassPlayHost(Host& inner, ClassGame game, ExchangeLimits limits = {});
  /// Ends any exchange under way at once: a result not taken is in its file by then.
  ~ClassPlayHost() override;
  ClassPlayHost(const ClassPlayHost&) = delete;
  ClassPlayHost& operator=(const ClassPlayHost&) = delete;

  double now_s() override { return inner_.now_s(); }
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override { inner_.schedule_tone(tone); }
  std::string time_of_day() override { return game_.clock; }
  std::string timestamp() override { return inner_.timestamp(); }
  FileRead read_picture(std::string_view name) override { return inner_.read_picture(name); }
  FileUpdate update_data(std::string_view name, const FileChanger& change) override;
  std::string data_location(std::string_view name) override;
  /// The class result not taken, kept in its file (already, when the save failed).
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                           std::string* why) override;
  void report(std::string_view line) override { inner_.report(line); }
  void show_caption(const Caption& caption) override;
  void typed_keys(TypedKeys now) override { inner_.typed_keys(now); }

  /// The keys the program took so far, in the key-script form.
  std::string record() const;
  /// From any thread: ends every exchange at once, as closing the window does.
  void stop();

  // How the game's own result stands.
  enum class Sending { NotYet, Waiting, Placed, Refused, NotTaken };

 private:
  struct Kept {
    std::string where;  // the file
    std::string body;   // {"session","keys"} as sent
    std::string clock;
  };
  struct Event {         // what the sending thread tells the game's thread
    std::string line;    // for the report
    std::string forget;  // a kept file to remove
  };

  void take_kept_results();
  void keep_sending();
  void tell(std::string line, std::string forget = {});  // under the lock
  void flush();                                          // reports the events, removes files
  void pump();                                           // draws and handles the window's events
  void keep_own_result();
  std::string own_body() const;

  Host& inner_;
  ClassGame game_;
  Exchanges exchanges_;
  KeyBuffer held_;  // typed, not yet handed to the program
  std::vector<std::string> words_;
  const Adapter* screen_ = nullptr;  // the last one waited on, for drawing while a result is sent
  bool result_sent_ = false;
  bool told_placed_ = false;                     // the program has seen its result on the class board
  bool class_told_ = false;                      // the caption bar has named the class
  std::string own_keys_;                         // the record sent
  std::string own_kept_;                         // its kept file, once written
  std::string own_caption_it_, own_caption_en_;  // the table caption's last line while it is not taken

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  Sending sending_ = Sending::NotYet;
  bool own_due_ = false;      // the sending thread is to send the game's result now
  std::string reason_;        // why it was refused or not taken
  std::string placed_board_;  // the class board the server answered with
  std::string keep_failure_;  // why the result not taken could not be kept
  std::deque<Kept> kept_;
  std::vector<Event> events_;
  std::thread courier_;
};

}  // namespace morbi::classroom
