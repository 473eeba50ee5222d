// A run of the game played for a class, as the window and the page both play it: the game at
// the clock the class server gives, on the class board as it is, with one key handed to the
// program at each wait for a key (as the replay runner hands them) and recorded so. Every game
// of the run (play again, another player) is a game of the server's own: the next is asked for
// at the closing menu's first question ({"after": the token of the game before}), and each
// game's result is the run's record up to it, sent at its save, or at that question when the
// game saved nothing; the server replays the record up to that game and places what the game
// really gives.
//
// This class only decides: which exchange is due and what each answer means, what the player
// is told (the caption lines of caption/class_words.h, the reports), and which results are to
// be kept. The host does the exchanges (libcurl on a thread in the window, fetch in the page)
// and keeps the results in files of the player's own. It is not safe across threads: a host
// with a sending thread holds a lock around every call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/caption.h"
#include "console/host.h"

namespace morbi::classroom {

/// The caps every exchange with the class server is held to, whatever carries it.
struct ExchangeLimits {
  std::size_t largest_answer = 64 * 1024;             // bytes of headers and body together
  std::chrono::milliseconds deadline{10'000};         // the whole exchange, from the first connect
  std::chrono::milliseconds connect_deadline{5'000};  // within the whole one
};

/// "10 s", "64 KiB": a limit as a message names it.
std::string seconds_text(std::chrono::milliseconds wait);
std::string bytes_text(std::size_t bytes);

/// What one exchange with the class server gave, whatever carried it.
struct Answer {
  long status = 0;       // the HTTP status; 0 when no whole answer came
  std::string body;      // capped by the transport
  std::string failure;   // why no whole answer came ("gives no whole answer within 10 s"); "" when one did
  bool stopped = false;  // ended because the game is ending
  bool answered() const { return failure.empty(); }
};

struct ClassGame {
  std::string server;  // "http://HOST:PORT"
  std::string session;
  std::string clock;  // "HH:MM:SS"
  std::string board;  // the class board's file as the server sent it
  std::string class_name;
  int game = 1;                 // its number in the run
  std::string board_json;       // the class board as the start's answer lists it, for the page's table
  bool bright_palette = false;  // the class's pages start in the bright palette
};

/// The data file's name for kept class results: "class-result.unsaved-<stamp>" in the player's folder.
inline constexpr std::string_view kKeptClassResults = "class-result";

/// "http://HOST:PORT" from an address a player typed (a trailing "/" allowed); throws
/// std::runtime_error for anything else.
std::string class_server_base(std::string url);
/// The start's body for a first game.
inline constexpr std::string_view kStartPath = "/api/start";
inline constexpr std::string_view kResultPath = "/api/result";
/// The game the server's answer to a first start gives; throws std::runtime_error saying why
/// the class cannot be joined.
ClassGame game_of_start(const std::string& server, const Answer& answer);

/// What became of a game's result.
enum class Fate : std::uint8_t {
  Playing,     // not due yet
  Due,         // to be sent (once its game's session is there)
  Sending,     // on its way
  Placed,      // on the class board
  Counted,     // in the class's journal, with no place on its board
  Refused,     // the server's last word: not taken
  NotTaken,    // no answer, or busy: tried again, and kept meanwhile
  NotCounted,  // the server gave the game no session
};

struct RunGame {
  int number = 1;
  std::string session;  // "" until the server gave the game one
  std::string keys;     // the run's record up to this game's result, once due
  Fate fate = Fate::Playing;
  bool answered = false;  // the server has answered its result once (or it is kept)
  std::string why;        // refused, not taken, not counted: what the server did
  std::string place;      // placed: its place, when the server said
  std::string name;       // taken: the name and points the server's replay gave
  std::string points;
  std::string kept;           // the file it is kept in
  std::string keep_failure;   // why it could not be kept
  bool told_to_save = false;  // a save of the program has been told what became of it
  double retry_at = 0;
};

/// One exchange the host is to make: POST `body` to the server's `path`.
struct Exchange {
  enum class Kind : std::uint8_t { Follow, Result, Kept } kind = Kind::Result;
  std::size_t index = 0;  // the game (Follow: the one to start), or the kept result
  std::string path;
  std::string body;
};

/// What the host is to do on the game's own thread: report a line (stderr), remove a kept file.
struct Effect {
  std::string report;
  std::string forget;
};

/// A result to be kept in a file of the player's own.
struct ToKeep {
  std::size_t index = 0;
  std::string bytes;
};

class ClassRun {
 public:
  explicit ClassRun(ClassGame first);

  const ClassGame& first() const { return first_; }
  /// "the class server at http://HOST:PORT".
  std::string server() const { return "the class server at " + first_.server; }

  // ---- The game's side -----------------------------------------------------------------------
  /// A key the program is to be handed at a wait for a key: recorded, and true; false (not
  /// handed, not recorded) for a key the record has no word for.
  bool take_key(const std::string& key);
  /// At a wait for a key: the first key of `held` the record has a word for, handed to `keys`
  /// and recorded; the keys before it, which the replay could not hand over either, dropped.
  void hand_key(KeyBuffer& held, KeyBuffer& keys);
  /// The record so far, in the key-script form.
  std::string record() const;
  /// The caption as a game for the class shows it: the class named on the first screen and at
  /// the table, the table's last line saying what became of the result, the reset question
  /// saying the class board stays. Notes the closing menu: at its first question the game's
  /// result is due (when its save sent none) and the next game is asked for; leaving it begins
  /// that game.
  Caption caption(const Caption& caption);
  /// The program saves its result: the game's result is due, unless it is already.
  void saved();
  /// The game under way.
  const RunGame& current() const { return games_[current_]; }
  std::size_t current_index() const { return current_; }
  const std::vector<RunGame>& games() const { return games_; }
  /// Whether the program's save of game `index` has its answer (or the game is ending).
  bool save_settled(std::size_t index) const;
  /// The save of game `index` waited as long as a save may (`waited` names how long): a result
  /// still not answered is taken as not taken, kept and sent again while the program runs.
  void save_waited_out(std::size_t index, const std::string& waited);
  /// What the program's save of game `index` did, once settled: written, once, for a result
  /// the class took; a failure saying what became of it otherwise.
  FileUpdate save_update(std::size_t index);
  /// The file the result of the game under way is kept in, for the program's own keeping of its
  /// results not saved; "" with `why` when there is none.
  std::string kept_for_program(std::string* why) const;
  /// What a save that would reset the class board is answered.
  static FileUpdate refused_reset();

  // ---- Results kept by earlier games -----------------------------------------------------------
  /// Those for this server are sent from now on (at most twenty a start); the reports say what is
  /// left and why.
  void take_kept(const std::vector<KeptResults>& kept);

  // ---- The host's exchanges --------------------------------------------------------------------
  /// The exchange due now, if any; none while one is out. `now_s` is any steady clock in seconds.
  std::optional<Exchange> next_exchange(double now_s);
  /// What the answer to `exchange` means.
  void answered(const Exchange& exchange, const Answer& answer, double now_s);
  /// When an exchange may next be due without anything else happening (a retry); none when only
  /// the game's own moves can make one due.
  std::optional<double> next_retry() const;
  /// Whether anything is left to send: a result or a game the server has not answered, or a
  /// result kept by an earlier game.
  bool has_work() const;
  /// Whether a result never yet answered is due or on its way (the host's end waits a moment for it).
  bool first_answer_pending() const;
  /// The game is ending: no more exchanges; results not yet answered are to be kept.
  void end() { ended_ = true; }

  // ---- What the host does on the game's thread -------------------------------------------------
  std::vector<Effect> take_effects();
  /// Results not taken and not yet kept: the host writes each and says where (or why not).
  std::vector<ToKeep> to_keep(bool ending);
  void kept_in(std::size_t index, const std::string& where, const std::string& why);

  /// The class board an answer listed since the last call (its JSON text), and the place of the
  /// run's own result on it ("" for none); nothing when no answer listed one.
  std::optional<std::pair<std::string, std::string>> take_board();

  /// The lines beneath the page's picture: each game of the run and what became of it, or what a
  /// result kept by an earlier game did.
  std::string note(bool italian) const;

 private:
  struct Kept {
    std::string where;  // the file
    std::string body;   // as sent
    std::string clock;
  };
  void due(RunGame& game);
  std::string result_body(const RunGame& game) const;
  std::string game_words(const RunGame& game) const;  // "the result of game 2"
  void tell(std::string line, std::string forget = {});
  void note_earlier(int line, const std::string& why);

  ClassGame first_;
  std::vector<std::string> words_;
  std::vector<RunGame> games_;
  std::size_t current_ = 0;
  bool in_menu_ = false;
  bool class_told_ = false;
  bool out_ = false;  // an exchange is out
  bool ended_ = false;
  std::deque<Kept> kept_;
  std::vector<Effect> effects_;
  std::optional<std::pair<std::string, std::string>> board_;
  int earlier_note_ = -1;  // the last line about an earlier game's result, for the page
  std::string earlier_why_;
};

}  // namespace morbi::classroom
