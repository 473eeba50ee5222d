// A window game that plays with a class (morbilantesca --class http://HOST:PORT): at the clock the
// class server gives, on the class board as it is, with one key handed to the program at each
// wait for a key, as the replay runner hands them, and recorded so. The program's save of its
// result sends the record; the server replays it and places what the game really gives.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/host.h"

namespace morbi::classroom {

struct ClassGame {
  std::string server;  // "http://HOST:PORT"
  std::string session;
  std::string clock;  // "HH:MM:SS"
  std::string board;  // the class board's file as the server sent it
  std::string class_name;
};

/// Starts a game on the class server at `url` ("http://HOST:PORT", a trailing "/" allowed);
/// throws std::runtime_error saying why the class cannot be joined.
ClassGame join_class(const std::string& url);

/// A key as the program receives it, as a word of the key script ("<Enter>", "è"); "" for a key
/// the script form has no word for.
std::string key_script_word(const std::string& key);

class ClassPlayHost : public Host {
 public:
  ClassPlayHost(Host& inner, ClassGame game);
  /// Waits a little for a result still being sent, so a game closed at once after its table loses nothing.
  ~ClassPlayHost() override;

  double now_s() override { return inner_.now_s(); }
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override { inner_.schedule_tone(tone); }
  std::string time_of_day() override { return game_.clock; }
  std::string timestamp() override { return inner_.timestamp(); }
  FileRead read_picture(std::string_view name) override { return inner_.read_picture(name); }
  FileUpdate update_data(std::string_view name, const FileChanger& change) override;
  std::string data_location(std::string_view name) override;
  void report(std::string_view line) override { inner_.report(line); }
  void show_caption(const Caption& caption) override;

  /// The keys the program took so far, in the key-script form.
  std::string record() const;

 private:
  bool send_result();  // true when the server answered (placed or refused for good)
  void keep_sending();

  Host& inner_;
  ClassGame game_;
  KeyBuffer held_;  // typed, not yet handed to the program
  std::vector<std::string> words_;
  bool result_sent_ = false;
  std::mutex mutex_;
  std::condition_variable sent_;
  bool answered_ = false;
  bool stopping_ = false;
  std::string pending_;
  std::thread retry_;
};

}  // namespace morbi::classroom
