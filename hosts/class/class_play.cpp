#include "hosts/class/class_play.h"

#include <chrono>
#include <stdexcept>

#include <httplib.h>

#include "console/caption.h"
#include "console/cp437.h"
#include "wire/json_text.h"

namespace morbi::classroom {
namespace {

constexpr auto kRetry = std::chrono::seconds(5);
constexpr auto kLastWait = std::chrono::seconds(10);

std::string base_of(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.starts_with("http://")) throw std::runtime_error("--class wants an address http://HOST:PORT");
  return url;
}

httplib::Client client_for(const std::string& server) {
  httplib::Client client(server);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(20, 0);
  client.set_write_timeout(5, 0);
  return client;
}

}  // namespace

ClassGame join_class(const std::string& url) {
  ClassGame game;
  game.server = base_of(url);
  httplib::Client client = client_for(game.server);
  if (!client.is_valid()) throw std::runtime_error("'" + url + "' is not an address of a class server");
  const auto res = client.Post("/api/start", "{}", "application/json");
  if (!res) throw std::runtime_error("the class server at " + game.server + " does not answer");
  if (res->status != 200)
    throw std::runtime_error("the class server refuses a game: " +
                             string_member(res->body, "error").value_or(std::to_string(res->status)));
  game.session = string_member(res->body, "session").value_or("");
  game.clock = string_member(res->body, "clock").value_or("");
  game.board = string_member(res->body, "file").value_or("");
  game.class_name = string_member(res->body, "class").value_or("");
  if (game.session.empty() || game.clock.size() != 8)
    throw std::runtime_error("the class server at " + game.server + " gave no game");
  return game;
}

std::string key_script_word(const std::string& key) {
  static const char* const kScans[] = {"Home", "Up",  "PgUp", "",     "Left", "",   "Right",
                                       "",     "End", "Down", "PgDn", "Ins",  "Del"};  // scan codes 71 to 83
  if (key.size() == 2 && key[0] == '\0') {
    const int scan = static_cast<unsigned char>(key[1]);
    if (scan >= 59 && scan <= 68) return "<F" + std::to_string(scan - 58) + ">";
    if (scan >= 71 && scan <= 83 && *kScans[scan - 71]) return std::string("<") + kScans[scan - 71] + ">";
    return "";
  }
  if (key.size() != 1) return "";
  switch (key[0]) {
    case '\r': return "<Enter>";
    case '\b': return "<Backspace>";
    case '\x1b': return "<Esc>";
    case '\t': return "<Tab>";
    case ' ': return "<Space>";
    default: break;
  }
  const auto byte = static_cast<unsigned char>(key[0]);
  if (byte < 0x20 || byte == 0x7F || byte == 0xFF) return "";
  return cp437_to_utf8(key);
}

ClassPlayHost::ClassPlayHost(Host& inner, ClassGame game) : inner_(inner), game_(std::move(game)) {}

ClassPlayHost::~ClassPlayHost() {
  std::unique_lock lock(mutex_);
  if (retry_.joinable()) {
    sent_.wait_for(lock, kLastWait, [&] { return answered_; });
    stopping_ = true;
    sent_.notify_all();
    lock.unlock();
    retry_.join();
  }
}

// Keys typed during a pause or an animation wait in the held buffer for the next wait for a key.
void ClassPlayHost::collect_keys(KeyBuffer& keys) {
  (void)keys;
  inner_.collect_keys(held_);
}

void ClassPlayHost::wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
  if (reason == WaitReason::Time) {
    inner_.wait(screen, held_, deadline_s, reason);
    return;
  }
  if (!keys.empty()) return;
  if (held_.empty()) inner_.wait(screen, held_, deadline_s, reason);
  while (!held_.empty()) {
    std::string key = held_.pop();
    const std::string word = key_script_word(key);
    if (word.empty()) continue;  // no word for it: the replay could not hand it over either
    words_.push_back(word);
    keys.push(std::move(key));
    return;
  }
}

std::string ClassPlayHost::record() const {
  std::string out;
  for (const std::string& w : words_) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string ClassPlayHost::data_location(std::string_view name) {
  return "the class board at " + game_.server + " (" + std::string(name) + ")";
}

void ClassPlayHost::show_caption(const Caption& caption) {
  if (caption.kind.find("reset-board") == std::string::npos) return inner_.show_caption(caption);
  // The last line, that the program ends after the answer, also says what a reset leaves.
  Caption told = caption;
  if (!told.italian.empty())
    told.italian.back() = "In classe la classifica della classe resta; poi il programma finisce.";
  if (!told.english.empty())
    told.english.back() = "In class the class board stays; either way the program ends after this.";
  inner_.show_caption(told);
}

bool ClassPlayHost::send_result() {
  httplib::Client client = client_for(game_.server);
  const std::string body = "{\"session\":" + json_string(game_.session) + ",\"keys\":" + json_string(pending_) + "}";
  const auto res = client.Post("/api/result", body, "application/json");
  if (!res || res->status >= 500 || res->status == 429) return false;
  if (res->status == 200) game_.board = string_member(res->body, "file").value_or(game_.board);
  return true;
}

void ClassPlayHost::keep_sending() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    const bool done = send_result();
    lock.lock();
    if (done) {
      answered_ = true;
      sent_.notify_all();
      return;
    }
    sent_.wait_for(lock, kRetry, [&] { return stopping_; });
  }
}

// The class board lives on the server: loading reads the copy it sent, and the first save sends
// the key record. The closing menu's reset never reaches the class board.
FileUpdate ClassPlayHost::update_data(std::string_view name, const FileChanger& change) {
  (void)name;
  FileUpdate update;
  update.existed = true;
  const FileChange wanted = change(game_.board);
  if (!wanted.bytes) return update;
  if (result_sent_) {
    update.ok = false;
    update.fault = FileFault::NoAccess;
    update.detail = "the class board takes one result a game started; start the game again to play another";
    return update;
  }
  result_sent_ = true;
  pending_ = record();
  if (send_result()) {
    update.written = true;
    answered_ = true;
    return update;
  }
  // Kept and sent again until the server is back; meanwhile the table says the save failed.
  retry_ = std::thread([this] { keep_sending(); });
  update.ok = false;
  update.fault = FileFault::Other;
  update.detail = "the class server at " + game_.server + " does not answer; the result is sent again until it does";
  return update;
}

}  // namespace morbi::classroom
