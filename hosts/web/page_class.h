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
#include "hosts/classplay/class_host.h"
#include "hosts/classplay/class_run.h"
#include "hosts/web/web_host.h"

namespace morbi {

/// Whether this page is the class server's (its class mode's script is loaded).
bool page_plays_for_class();

/// The page's first game on the class server that serves it, asked for again every few seconds
/// while the server does not answer (beneath the picture saying so); throws std::runtime_error
/// when the server refuses one.
classroom::ClassGame join_page_class();

class PageClassHost : public classroom::ClassHost {
 public:
  /// Results kept by earlier pages of the same class are sent from now on.
  PageClassHost(WebHost& inner, classroom::ClassGame game);
  ~PageClassHost() override;

  /// Keys wait in the page's queue until a wait for a key, where one is handed over.
  void collect_keys(KeyBuffer& keys) override;

  /// After the program's end, while the page is open: what the server has not answered yet is
  /// sent until it is.
  void keep_sending();

 private:
  void news() override { pump(); }
  void await_save(std::size_t index, std::unique_lock<std::mutex>& lock) override;
  void moved() override {
    retell_ = true;  // a caption or a save: a game's result may be due, or a game begun
    pump();
  }
  void pump();  // takes an answer that came, starts the exchange due, keeps, tells
  void tell();  // the line beneath the picture and the class board, when they changed

  WebHost& web_;
  std::optional<classroom::Exchange> out_;
  std::string told_;    // the line beneath the picture as last shown
  bool retell_ = true;  // something happened since it was last worked out
};

}  // namespace morbi
