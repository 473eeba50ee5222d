/*
 * Keeps the state of one run of class games: the words of the keys handed over, a record and fate
 * for each game, and the results that earlier runs left to send. The host asks next_exchange what
 * to send, carries it, and brings the reply to answered, with one exchange out at a time. Lines
 * for the player gather until take_effects; results not taken leave through to_keep, and kept_in
 * brings back where they went. Nothing here locks, waits or touches a file, so a host with several
 * threads must guard the calls itself.
 */
#include "hosts/classplay/class_run.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "caption/class_words.h"
#include "console/key_names.h"
#include "hosts/classplay/answer_json.h"
#include "wire/json_text.h"

namespace morbi::classroom {
namespace {

constexpr double kRetryS = 5;                  // between tries of a result or a game not taken
constexpr std::size_t kMostKeptAtOnce = 20;    // kept results sent at one start; the rest at the next
constexpr std::size_t kLongestReason = 200;    // of what a server says, in a report
constexpr std::size_t kLongestClassName = 30;  // in a caption line of 80 columns

// What a server said, as one short line of printable text.
std::string plain(std::string_view said) {
  std::string out;
  // The cast matters where char is signed: bytes of 0x80 and up would be negative there, test
  // below 0x20, and turn UTF-8 letters into spaces.
  for (char c : said.substr(0, kLongestReason)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  if (said.size() > kLongestReason) out += "…";
  return out;
}

// Tests the form, digits around two colons; the size is tested first so that the fixed indexes
// below exist.
bool is_clock(const std::string& clock) {
  if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (clock[i] < '0' || clock[i] > '9') return false;
  return true;
}

// The empty test is needed because find_first_not_of finds nothing in an empty string either. The
// length cap keeps std::stoi in range: callers that convert pass 3, so 999 is the largest value.
bool is_number(const std::string& text, std::size_t longest) {
  return !text.empty() && text.size() <= longest && text.find_first_not_of("0123456789") == std::string::npos;
}

// How the server answered, and what it means for a result or a game asked for.
struct Verdict {
  // Starting from NotTaken means that a path below that decides nothing leaves the result to be
  // tried again.
  Fate kind = Fate::NotTaken;
  std::string reason;  // after "the class server at …": "answers 500: …", "gives no whole answer within 10 s"
  std::optional<AnswerMembers> members;
};

// No answer, a 200 whose body is no JSON object, and a status such as 500 all stay NotTaken. A 503
// with {"error":"busy"} gives NotTaken and "answers 503: busy"; a 404 gives Refused. Placed and
// Counted are set just where the members were read, so later code may dereference them for these
// two.
Verdict verdict_of(const Answer& answer) {
  Verdict v;
  if (!answer.answered()) {
    v.reason = answer.stopped ? "gave no answer before the game ended" : answer.failure;
    return v;
  }
  std::string error;
  v.members = answer_members(answer.body, error);
  if (answer.status == 200) {
    if (!v.members) {
      v.reason = "answers with something that is " + error;
      return v;
    }
    const auto placed = v.members->find("placed");
    // Members are JSON text, so the boolean is compared as the word false. A missing "placed"
    // gives Placed, which answered() relies on when the reply is to a request for a next game.
    v.kind = placed != v.members->end() && placed->second == "false" ? Fate::Counted : Fate::Placed;
    return v;
  }
  const std::string said = v.members ? answer_string(*v.members, "error").value_or("") : "";
  v.reason = "answers " + std::to_string(answer.status) + (said.empty() ? "" : ": " + plain(said));
  // Busy, broken or early for now: tried again. Any other refusal is the server's last word.
  if (answer.status >= 400 && answer.status < 500 && answer.status != 429 && answer.status != 408 &&
      answer.status != 425)
    v.kind = Fate::Refused;
  return v;
}

// Returns the raw JSON text, so a string would still have its quotes; that suits numbers and the
// board. Missing members and a missing object both give an empty string.
std::string member_text(const std::optional<AnswerMembers>& members, const char* name) {
  if (!members) return "";
  const auto found = members->find(name);
  return found == members->end() ? "" : found->second;
}

// The class's name as a caption line quotes it: cut to fit, never inside a character.
std::string quoted_class(const std::string& name) {
  // The limit counts bytes. For a 31-byte name ending in a two-byte letter, cut starts at 30,
  // finds a continuation byte there and steps back to 29, dropping the letter whole. A name that
  // fits has cut equal to its size, and the loop ends before it reads past the end.
  std::size_t cut = std::min(name.size(), kLongestClassName);
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + name.substr(0, cut) + "\"";
}

}  // namespace

// Whole seconds are shown as seconds and the rest unrounded: 10000 ms gives "10 s", 1500 ms gives
// "1500 ms".
std::string seconds_text(std::chrono::milliseconds wait) {
  const long long ms = wait.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

// Exact multiples of 1024 become KiB and the rest stay exact: 2048 gives "2 KiB", 1500 gives "1500
// bytes".
std::string bytes_text(std::size_t bytes) {
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string class_server_base(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.starts_with("http://") || url.size() == 7)
    throw std::runtime_error("--class wants an address http://HOST:PORT");
  return url;
}

namespace {

// The session a server's answer names, when it looks like one: it becomes a file's and a stored
// result's name, and goes back with every result, so a server's odd or endless one is none.
std::string session_in(const std::optional<AnswerMembers>& members) {
  std::string session = members ? answer_string(*members, "session").value_or("") : "";
  const bool plain = session.size() <= 200 && session.find_first_not_of(
                                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                  "0123456789._-") == std::string::npos;
  // An empty string stands for no session, whether the member was missing, too long or held
  // another character; callers test for empty.
  return plain ? session : "";
}

}  // namespace

// Throws std::runtime_error, worded for the player, whenever no game can begin. The status is
// judged before the body's form, so a refusal with a plain text body is still told by its status
// number.
ClassGame game_of_start(const std::string& server_url, const Answer& answer) {
  ClassGame game;
  game.server = server_url;
  const std::string server = "the class server at " + game.server;
  if (!answer.answered()) throw std::runtime_error(server + " " + answer.failure);
  std::string error;
  const std::optional<AnswerMembers> members = answer_members(answer.body, error);
  if (answer.status != 200) {
    const std::string said = members ? answer_string(*members, "error").value_or("") : "";
    throw std::runtime_error(
        server + " refuses a game: " + (said.empty() ? "it answers " + std::to_string(answer.status) : plain(said)));
  }
  if (!members) throw std::runtime_error(server + " answers with something that is " + error + ", not a game");
  game.session = session_in(members);
  game.clock = answer_string(*members, "clock").value_or("");
  game.board = answer_string(*members, "file").value_or("");
  game.class_name = plain(answer_string(*members, "class").value_or(""));
  // A number that is missing or longer than three digits leaves the game's default number in
  // place.
  if (const std::string number = member_text(members, "game"); is_number(number, 3)) game.game = std::stoi(number);
  game.board_json = member_text(members, "board");
  game.bright_palette = answer_string(*members, "palette").value_or("") == "bright";
  // The board is tested for being present and not for having text, so an empty class board can
  // still begin a game.
  if (game.session.empty() || !is_clock(game.clock) || !members->contains("file"))
    throw std::runtime_error(server + " gave no game (its answer lacks a session, a clock HH:MM:SS or a board)");
  return game;
}

// The first game has its session from the start, which is why next_exchange asks for sessions from
// index 1 on. The values are read from first_ because the parameter has been moved from.
ClassRun::ClassRun(ClassGame first) : first_(std::move(first)) {
  RunGame game;
  game.number = first_.game;
  game.session = first_.session;
  games_.push_back(std::move(game));
}

bool ClassRun::take_key(const std::string& key) {
  std::string word = key_script_word(key);
  if (word.empty()) return false;  // no word for it: the replay could not hand it over either
  words_.push_back(std::move(word));
  return true;
}

// Hands over one key at most and leaves the rest held for the next wait. With a wordless key, then
// a, then b held, the first is dropped, a is recorded and handed over, and b stays. When nothing
// usable is held, keys stays empty and ClassHost::wait goes round again until its deadline.
void ClassRun::hand_key(KeyBuffer& held, KeyBuffer& keys) {
  while (!held.empty()) {
    std::string key = held.pop();
    if (!take_key(key)) continue;
    keys.push(std::move(key));
    return;
  }
}

// Emptying board_ here hands each stored board out once. A newer answer overwrites one not yet
// fetched, so the caller sees the latest board with its place.
std::optional<std::pair<std::string, std::string>> ClassRun::take_board() {
  return std::exchange(board_, std::nullopt);
}

// Covers the whole run and not one game: the result of a second game also holds the first game's
// keys, because the replay starts from the board the run began on.
std::string ClassRun::record() const {
  std::string out;
  for (const std::string& w : words_) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Fixes the game's keys at the moment its result falls due. The test on Playing makes a second
// call harmless: when the closing menu follows a save, the keys typed in between do not enter the
// result, and a fate already decided is not reopened.
void ClassRun::due(RunGame& game) {
  if (game.fate != Fate::Playing) return;
  game.keys = record();
  game.fate = Fate::Due;
}

void ClassRun::saved() { due(games_[current_]); }

// NotTaken counts as settled, since the game need not wait for later tries. The end of the run
// also frees the waiting save, whatever the fate.
bool ClassRun::save_settled(std::size_t index) const {
  const Fate fate = games_[index].fate;
  return ended_ || (fate != Fate::Due && fate != Fate::Sending);
}

void ClassRun::save_waited_out(std::size_t index, const std::string& waited) {
  RunGame& game = games_[index];
  // An answer may have come just before the wait ran out, and its fate then stands. A game marked
  // here can still be answered later: answered() overwrites NotTaken when the reply to the
  // exchange in flight arrives.
  if (game.fate != Fate::Due && game.fate != Fate::Sending) return;
  game.fate = Fate::NotTaken;
  game.why = "gave no answer within " + waited;
}

FileUpdate ClassRun::save_update(std::size_t index) {
  RunGame& game = games_[index];
  FileUpdate update;
  update.existed = true;
  // Reports a written board once per game. The host changes its own copy of the board on that
  // answer, so a second save of the same game must not succeed again; it falls through to the
  // default case below.
  if ((game.fate == Fate::Placed || game.fate == Fate::Counted) && !game.told_to_save) {
    game.told_to_save = true;
    update.written = true;
    return update;
  }
  update.ok = false;
  switch (game.fate) {
    case Fate::NotTaken:
    // Due and Sending can still stand here when the end of the run cut the wait short.
    case Fate::Due:
    case Fate::Sending:
      update.fault = FileFault::Busy;
      // Reads kept and keep_failure, so to_keep and kept_in must have run first;
      // ClassHost::update_data calls news() just before for this.
      update.detail = server() + " did not take the result (it " + game.why + "); " +
                      (game.kept.empty() ? "it could not be kept: " + game.keep_failure
                                         : "it is kept in " + game.kept + " and sent again");
      break;
    case Fate::Refused:
    case Fate::NotCounted:
      update.fault = FileFault::NoAccess;
      update.detail = server() + " refuses the result: it " + game.why;
      break;
    default: update.fault = FileFault::NoAccess; update.detail = "the class board has this game's result already";
  }
  return update;
}

// ClassHost::update_data returns this before it calls saved(), so asking for a reset makes no
// result due.
FileUpdate ClassRun::refused_reset() {
  FileUpdate update;
  update.existed = true;
  update.ok = false;
  update.fault = FileFault::NoAccess;
  update.detail = "the class board is the teacher's: a game never resets it";
  return update;
}

// Speaks of the current game, so it belongs before the caption that moves the run on to the next
// one. An empty return means no file, with the cause in why when the caller passed one.
std::string ClassRun::kept_for_program(std::string* why) const {
  const RunGame& game = games_[current_];
  if (!game.kept.empty()) return game.kept;
  if (why) {
    if (game.fate == Fate::Refused) *why = "the class server refuses it: it " + game.why;
    else if (!game.keep_failure.empty()) *why = game.keep_failure;
    else *why = "the class board has this game's result already";
  }
  return {};
}

// Besides rewording the caption this moves the run on: it can make a result due, add the next game
// and change current_. Captions must therefore pass through in the order they are shown, and the
// host looks for new exchanges afterwards.
Caption ClassRun::caption(const Caption& caption) {
  Caption told = caption;
  const std::map<std::string, std::string> named{{"class", quoted_class(first_.class_name)}};
  // Replaces the last line in each language, so a caption keeps its number of lines; a language
  // with no lines stays empty.
  const auto last = [&told](const cues::ClassLines& lines) {
    if (!told.italian.empty()) told.italian.back() = lines.italian;
    if (!told.english.empty()) told.english.back() = lines.english;
  };
  const bool table = caption.kind.starts_with("leaderboard ");
  if (!class_told_) {
    // The caption bar says the game plays for the class on its first screen.
    class_told_ = true;
    const cues::ClassLines lines = cues::class_line(cues::ClassLine::PlayingFor, named);
    // A caption with room gains a line; a full one gives up its last line instead, so the limit of
    // kCaptionLines holds.
    const auto add = [](std::vector<std::string>& to, const std::string& line) {
      if (to.size() < static_cast<std::size_t>(kCaptionLines)) to.push_back(line);
      else to.back() = line;
    };
    add(told.italian, lines.italian);
    add(told.english, lines.english);
  } else if (table) {
    // At the table the class's board takes the line about the columns and the save.
    last(cues::class_line(cues::ClassLine::ClassTable, named));
  }
  if (caption.kind.find("reset-board") != std::string::npos) {
    // The last line, that the program ends after the answer, also says what a reset leaves.
    last(cues::class_line(cues::ClassLine::ResetStays));
  } else if (table) {
    // The table's last line says what became of the result when it is not on the class board.
    const RunGame& game = games_[current_];
    // This writes over the same last line as the class table text above, so the news of a result
    // wins. A Placed result matches no branch and leaves the line as it was.
    if (game.fate == Fate::NotTaken || game.fate == Fate::Due || game.fate == Fate::Sending)
      last(cues::class_line(game.kept.empty() && !game.keep_failure.empty() ? cues::ClassLine::TableNotKept
                                                                            : cues::ClassLine::TableKept));
    else if (game.fate == Fate::Refused || game.fate == Fate::NotCounted)
      last(cues::class_line(cues::ClassLine::TableRefused));
    else if (game.fate == Fate::Counted) last(cues::class_line(cues::ClassLine::TableCounted));
  }
  // The closing menu: its first question ends the game (its result is due if its save sent none)
  // and asks the server for the next game of the run, at the run's clock; any other screen after
  // the menu begins that game.
  const bool menu = caption.kind.starts_with("menu-question ");
  // Testing in_menu_ limits this to the question that opens the menu. With game 1 on show, the
  // question adds game 2 to games_ while current_ still points at game 1; the first caption
  // outside the menu then moves current_ to game 2.
  if (menu && !in_menu_ && caption.kind.starts_with("menu-question ask=play-again")) {
    due(games_[current_]);
    if (current_ + 1 == games_.size()) {
      RunGame next;
      // A provisional number: the server's reply to the request for this game may replace it.
      next.number = games_[current_].number + 1;
      // Adding a game can move the others in memory, so saves and exchanges refer to a game by its
      // index and not by a reference held across calls.
      games_.push_back(std::move(next));
    }
  }
  // Needs in_menu_ as the previous caption left it, so it must come before the assignment below.
  if (in_menu_ && !menu && current_ + 1 < games_.size()) ++current_;
  in_menu_ = menu;
  return told;
}

namespace {

// A result as the server takes it: its session, the run's keys up to it, and the board the run
// began on (the server's replay plays the whole record on it, as the game did), when known.
std::string result_json(const std::string& session, const std::string& keys, const std::optional<std::string>& board) {
  // A kept result may have no board; the member is then left out altogether.
  return "{\"session\":" + json_string(session) + ",\"keys\":" + json_string(keys) +
         (board ? ",\"board\":" + json_string(*board) : std::string()) + "}";
}

}  // namespace

std::string ClassRun::result_body(const RunGame& game) const {
  return result_json(game.session, game.keys, first_.board);
}

std::string ClassRun::game_words(const RunGame& game) const {
  return "the result of game " + std::to_string(game.number);
}

// The second text names the kept file that this line makes obsolete, and is empty when there is
// none.
void ClassRun::tell(std::string line, std::string forget) { effects_.push_back({std::move(line), std::move(forget)}); }

// Sorts the stored results into those to send now, those over the cap and those of other servers.
// With 25 readable results for this server, 20 are queued and 5 are counted for the next start.
// Unreadable ones are reported and not queued.
void ClassRun::take_kept(const std::vector<KeptResults>& kept) {
  std::size_t others = 0;
  std::size_t later = 0;
  for (const KeptResults& one : kept) {
    std::string error;
    const std::optional<AnswerMembers> members = answer_members(one.bytes, error);
    const auto member = [&](const char* name) { return members ? answer_string(*members, name) : std::nullopt; };
    // A page keeps its results for its own server alone (its storage is its address's): one
    // kept before results named their server is this one's.
    const std::string server = member("server").value_or(first_.server);
    const std::optional<std::string> session = member("session"), keys = member("keys");
    if (!session || !keys) {
      tell("the file " + one.where + " is not a kept class result (" +
           (members ? std::string("a member is missing") : error) + "); it is left as it is");
      continue;
    }
    // Tested before the cap, so results for other servers use up none of its places.
    if (server != first_.server) {
      ++others;
    } else if (kept_.size() >= kMostKeptAtOnce) {
      ++later;
    } else {
      const std::optional<std::string> board = member("board");
      // The body is built anew from the members, which leaves the stored server and clock out of
      // what is sent; the clock serves the reports.
      kept_.push_back({one.where, result_json(*session, *keys, board), member("clock").value_or("?")});
    }
  }
  if (!kept_.empty())
    tell(std::to_string(kept_.size()) + (kept_.size() == 1 ? " result" : " results") +
         " kept by earlier games go to the class board at " + first_.server + " now");
  if (later) tell(std::to_string(later) + " more kept results go at the next start");
  if (others) tell(std::to_string(others) + " kept results of other class servers stay kept for a game with theirs");
}

// Marks the exchange as out, so the caller must bring a reply to answered(), even a failed one, or
// nothing more is sent. Requests for a game come first, then this run's results, then the kept
// ones.
std::optional<Exchange> ClassRun::next_exchange(double now_s) {
  if (out_ || ended_) return std::nullopt;
  // The next game first: the server times it from this moment.
  for (std::size_t i = 1; i < games_.size(); ++i) {
    const RunGame& game = games_[i];
    if (!game.session.empty() || game.fate == Fate::NotCounted || game.retry_at > now_s) continue;
    // The request names the session of the game before, so the games get their sessions in order.
    if (games_[i - 1].session.empty()) break;  // its game before has none yet
    out_ = true;
    return Exchange{Exchange::Kind::Follow, i, std::string(kStartPath),
                    "{\"after\":" + json_string(games_[i - 1].session) + "}"};
  }
  for (std::size_t i = 0; i < games_.size(); ++i) {
    RunGame& game = games_[i];
    // A result sent again keeps the fate NotTaken instead of going back to Sending. Its save stays
    // settled, and answered() can tell a repeated failure from a first one. A due result without a
    // session waits until the request above has brought one.
    const bool due = game.fate == Fate::Due || (game.fate == Fate::NotTaken && game.retry_at <= now_s);
    if (!due || game.session.empty()) continue;
    if (game.fate == Fate::Due) game.fate = Fate::Sending;
    out_ = true;
    return Exchange{Exchange::Kind::Result, i, std::string(kResultPath), result_body(game)};
  }
  // The entry stays at the front until its answer comes, so has_work goes on counting it. The
  // index 0 has no meaning for this kind.
  if (!kept_.empty()) {
    out_ = true;
    return Exchange{Exchange::Kind::Kept, 0, std::string(kResultPath), kept_.front().body};
  }
  return std::nullopt;
}

// Takes the same clock as next_exchange, since retry times set here are compared there.
void ClassRun::answered(const Exchange& exchange, const Answer& answer, double now_s) {
  out_ = false;
  const Verdict v = verdict_of(answer);
  const std::string server = this->server();
  if (exchange.kind == Exchange::Kind::Follow) {
    RunGame& game = games_[exchange.index];
    const std::string session = session_in(v.members);
    if (v.kind == Fate::Placed && !session.empty()) {
      game.session = session;
      if (const std::string number = member_text(v.members, "game"); is_number(number, 3))
        game.number = std::stoi(number);
      return;
    }
    // A whole answer without a usable session is as final as a refusal: the game becomes
    // NotCounted and is not asked for again. Other failures are repeated, so one at 100 s is tried
    // again from 105 s.
    if (v.kind == Fate::Refused || (v.kind == Fate::Placed && session.empty())) {
      game.fate = Fate::NotCounted;
      game.why = v.kind == Fate::Refused ? v.reason : "answers with no game";
      tell("game " + std::to_string(game.number) + " of this run is not counted for the class: " + server +
           " gives it no game: it " + game.why);
      return;
    }
    game.retry_at = now_s + kRetryS;  // asked again in a moment
    return;
  }
  if (exchange.kind == Exchange::Kind::Kept) {
    // A copy, because removing the front entry destroys it while the texts below still need its
    // clock and place of storage. Each kept result is thus tried once per start, whatever the
    // answer.
    const Kept kept = kept_.front();
    kept_.pop_front();
    // Nothing is said and no file is given up, so the result is there for the next start.
    if (answer.stopped) return;
    if (v.kind == Fate::Placed || v.kind == Fate::Counted) board_.emplace(member_text(v.members, "board"), "");
    const std::string what = "the result of the class game at " + kept.clock + " kept in " + kept.where;
    const std::string place = member_text(v.members, "place");
    switch (v.kind) {
      case Fate::Placed:
        tell(what + " is on the class board at " + first_.server + " now" +
                 (is_number(place, 3) ? ", in place " + place : ""),
             kept.where);
        note_earlier(static_cast<int>(cues::ClassLine::EarlierPlaced), "");
        break;
      case Fate::Counted:
        tell(what + " is counted for the class at " + first_.server + " now; it takes no place on its board",
             kept.where);
        note_earlier(static_cast<int>(cues::ClassLine::EarlierCounted), "");
        break;
      case Fate::Refused:
        // A refusal is final, so the file is given up as well; in the default case below no file
        // is named, and it stays.
        tell(server + " refuses " + what + ": it " + v.reason + "; the file is removed", kept.where);
        note_earlier(static_cast<int>(cues::ClassLine::EarlierRefused), v.reason);
        break;
      default:
        tell(what + " is not taken yet: " + server + " " + v.reason + "; it stays kept for the next start");
        note_earlier(static_cast<int>(cues::ClassLine::EarlierKept), v.reason);
    }
    return;
  }
  RunGame& game = games_[exchange.index];
  // Read before the flag is set, to tell a first answer from a later one.
  const bool again = game.answered;
  game.answered = true;
  if (v.kind == Fate::NotTaken) {
    game.retry_at = now_s + kRetryS;
    // Keeps the reason that was already reported. A first answer arriving after save_waited_out
    // has again false, so its own reason replaces the waiting time.
    if (again && game.fate == Fate::NotTaken) return;  // as it was: not taken, kept
    game.fate = Fate::NotTaken;
    game.why = v.reason;
    return;  // the host keeps it (to_keep), and says so then
  }
  game.fate = v.kind;
  // Clears the file from the game and passes its name on to tell(), so that later messages no
  // longer call the result kept.
  const std::string kept = std::exchange(game.kept, std::string());
  if (v.kind == Fate::Refused) {
    game.why = v.reason;
    tell(server + " refuses " + game_words(game) + (again ? " when it is sent again" : "") + ": it " + v.reason +
             (kept.empty() ? "" : "; " + kept + " is removed"),
         kept);
    return;
  }
  game.place = is_number(member_text(v.members, "place"), 3) ? member_text(v.members, "place") : "";
  // The place goes along only for a Placed result of this run; a Counted one sends an empty place
  // with the board.
  board_.emplace(member_text(v.members, "board"), v.kind == Fate::Placed ? game.place : "");
  game.name = plain(answer_string(*v.members, "name").value_or(""));
  const std::string points = member_text(v.members, "points");
  // Accepts plain number text under 24 characters: 12.5 passes, while 1.5e3 or a quoted string
  // leaves the points empty.
  game.points = points.size() < 24 && points.find_first_not_of("-0123456789.") == std::string::npos ? points : "";
  if (v.kind == Fate::Placed)
    tell(game_words(game) + " is on the class board at " + first_.server + " now" +
             (game.place.empty() ? "" : ", in place " + game.place),
         kept);
  else
    tell(game_words(game) + " is counted for the class at " + first_.server + "; it takes no place on its board", kept);
}

// Holds one note, so with several kept results the last one answered is the one told.
void ClassRun::note_earlier(int line, const std::string& why) {
  earlier_note_ = line;
  earlier_why_ = why;
}

// Gives the soonest retry time among results not taken and later games still without a session: of
// 105 and 103 it gives 103. The time may already be past, and none means that nothing waits for a
// retry.
std::optional<double> ClassRun::next_retry() const {
  std::optional<double> soonest;
  for (std::size_t i = 0; i < games_.size(); ++i) {
    const RunGame& game = games_[i];
    const bool waits = game.fate == Fate::NotTaken || (i > 0 && game.session.empty() && game.fate != Fate::NotCounted);
    if (waits && (!soonest || game.retry_at < *soonest)) soonest = game.retry_at;
  }
  return soonest;
}

// A next game that merely lacks its session is no work by itself, though a request already out for
// it is.
bool ClassRun::has_work() const {
  if (out_ || !kept_.empty()) return true;
  return std::any_of(games_.begin(), games_.end(), [](const RunGame& game) {
    return game.fate == Fate::Due || game.fate == Fate::Sending || game.fate == Fate::NotTaken;
  });
}

// Leaves out results that were answered once and are being retried, and those whose save waited in
// vain.
bool ClassRun::first_answer_pending() const {
  return std::any_of(games_.begin(), games_.end(), [](const RunGame& game) {
    return (game.fate == Fate::Due || game.fate == Fate::Sending) && !game.answered;
  });
}

std::vector<Effect> ClassRun::take_effects() { return std::exchange(effects_, {}); }

// At the end of the run, results still on their way are settled first: with a session they become
// NotTaken and are offered for keeping, without one they become NotCounted, having no session to
// be sent under. The members written are the ones take_kept reads back.
std::vector<ToKeep> ClassRun::to_keep(bool ending) {
  std::vector<ToKeep> out;
  for (std::size_t i = 0; i < games_.size(); ++i) {
    RunGame& game = games_[i];
    if (ending && (game.fate == Fate::Due || game.fate == Fate::Sending)) {
      if (game.session.empty()) {
        game.fate = Fate::NotCounted;
        game.why = "gave it no game before the game ended";
        tell("game " + std::to_string(game.number) + " of this run is not counted for the class: " + server() + " " +
             game.why);
        continue;
      }
      game.fate = Fate::NotTaken;
      game.why = "gave no answer before the game ended";
    }
    // A result is offered until kept_in has noted a file or a failure for it, so the host must
    // report back for each entry.
    if (game.fate != Fate::NotTaken || !game.kept.empty() || !game.keep_failure.empty()) continue;
    out.push_back({i, "{\"server\":" + json_string(first_.server) + ",\"session\":" + json_string(game.session) +
                          ",\"keys\":" + json_string(game.keys) + ",\"clock\":" + json_string(first_.clock) +
                          ",\"board\":" + json_string(first_.board) + "}\n"});
  }
  return out;
}

void ClassRun::kept_in(std::size_t index, const std::string& where, const std::string& why) {
  RunGame& game = games_[index];
  const std::string head = game_words(game) + " is not on the class board: " + server() + " " + game.why;
  if (where.empty()) {
    // Must not stay empty: to_keep reads an empty failure with no file as not yet tried, and would
    // offer the result again.
    game.keep_failure = why.empty() ? "no file of the player's own could be made" : why;
    tell(head + "; it could not be kept (" + game.keep_failure + ")");
    return;
  }
  game.kept = where;
  tell(head + "; it is kept in " + where + " and sent at the next start with --class " + first_.server);
}

namespace {

// Each game of the run with a result, and what became of it, in one language.
template <typename Pick>
std::string note_of(const std::vector<RunGame>& games, const Pick& pick) {
  std::string out;
  for (const RunGame& game : games) {
    if (game.fate == Fate::Playing) continue;
    const std::string who = std::to_string(game.number) + (game.name.empty() ? "" : " (" + game.name + ")");
    std::map<std::string, std::string> values{
        {"game", who}, {"place", game.place}, {"points", game.points}, {"why", game.why}};
    // Stands for Due and Sending, which have no case of their own below.
    cues::ClassLine line = cues::ClassLine::GameSending;
    switch (game.fate) {
      case Fate::Placed: line = cues::ClassLine::GamePlaced; break;
      case Fate::Counted: line = cues::ClassLine::GameCounted; break;
      case Fate::Refused: line = cues::ClassLine::GameRefused; break;
      case Fate::NotTaken: line = cues::ClassLine::GameKept; break;
      case Fate::NotCounted: line = cues::ClassLine::GameNotCounted; break;
      default: break;
    }
    // Joins the sentences with a full stop between them and leaves the final one to the return, so
    // two games read "A. B." and no games give an empty string.
    out += (out.empty() ? "" : ". ") + pick(cues::class_line(line, values));
  }
  return out.empty() ? out : out + ".";
}

}  // namespace

// The run's own results come first, then the note on an earlier run's result, and the greeting
// when there is neither. A negative earlier_note_ means that no note was made.
std::string ClassRun::note(bool italian) const {
  const auto pick = [italian](const cues::ClassLines& l) { return italian ? l.italian : l.english; };
  std::string games = note_of(games_, pick);
  if (!games.empty()) return games;
  if (earlier_note_ >= 0)
    return pick(cues::class_line(static_cast<cues::ClassLine>(earlier_note_), {{"why", earlier_why_}}));
  return pick(cues::class_line(cues::ClassLine::Joined, {{"class", first_.class_name}}));
}

}  // namespace morbi::classroom
