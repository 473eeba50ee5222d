// The page that plays for a class (the class server's page, whose web/class_mode.js carries the
// requests): the run of games as hosts/classplay/class_run.h plays it, as the window's does. Its
// exchanges are the page's fetches, one at a time, looked at whenever the game waits: the page
// wakes the game when an answer comes, so a key pause takes it at once. Results the server has
// not taken are kept in the browser's storage (one key each) and sent again, at the next page
// of the same class at the latest.
#pragma once

#include <optional>
#include <string>

#include "console/host.h"
#include "hosts/classplay/class_run.h"
#include "hosts/web/web_host.h"

namespace morbi {

/// Whether this page is the class server's (its class mode's script is loaded).
bool page_plays_for_class();

/// The page's first game on the class server that serves it, asked for again every few seconds
/// while the server does not answer (beneath the picture saying so); throws std::runtime_error
/// when the server refuses one.
classroom::ClassGame join_page_class();

class PageClassHost : public Host {
 public:
  /// Results kept by earlier pages of the same class are sent from now on.
  PageClassHost(WebHost& inner, classroom::ClassGame game);
  PageClassHost(const PageClassHost&) = delete;
  PageClassHost& operator=(const PageClassHost&) = delete;
  ~PageClassHost() override;

  double now_s() override { return inner_.now_s(); }
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override { inner_.schedule_tone(tone); }
  std::string time_of_day() override { return run_.first().clock; }
  std::string timestamp() override { return inner_.timestamp(); }
  FileRead read_picture(std::string_view name) override { return inner_.read_picture(name); }
  FileUpdate update_data(std::string_view name, const FileChanger& change) override;
  std::string data_location(std::string_view name) override;
  FileUpdate update_export(std::string_view name, const FileChanger& change) override {
    return inner_.update_export(name, change);
  }
  std::string export_location(std::string_view name) override { return inner_.export_location(name); }
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                           std::string* why) override;
  bool sound_heard() override { return inner_.sound_heard(); }
  void report(std::string_view line) override { inner_.report(line); }
  void show_caption(const Caption& caption) override;

  /// After the program's end, while the page is open: what the server has not answered yet is
  /// sent until it is.
  void keep_sending();

 private:
  void pump();  // takes an answer that came, starts the exchange due, keeps, tells
  void tell();  // the line beneath the picture and the class board, when they changed

  WebHost& inner_;
  classroom::ClassRun run_;
  classroom::ExchangeLimits limits_;
  KeyBuffer held_;  // typed, not yet handed to the program
  const Adapter* screen_ = nullptr;
  std::string board_;  // the run's board as its saves left it, as the replay's copy
  std::optional<classroom::Exchange> out_;
  std::string told_;  // the line beneath the picture as last shown
};

}  // namespace morbi
