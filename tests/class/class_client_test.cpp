// The window game's class client against a hostile or broken server (a tiny fake one here): an
// endless or huge answer is cut off with memory kept small, a dripping or silent one is left at
// the exchange's deadline, a bad answer is a clear refusal, and a result the server does not
// take is kept in the player's folder. Closing the window or a stop request while the result is
// on its way ends the wait at once.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/caption.h"
#include "hosts/class/class_play.h"
#include "hosts/classplay/answer_json.h"
#include "hosts/script/script_host.h"
#include "tests/class/class_fixture.h"
#include "tests/class/class_play_rig.h"
#include "tests/support/rig.h"
#include "wire/json_text.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morbi::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---- A fake server: each request answered by the row's way ---------------------------------------

class FakeServer {
 public:
  // Writes an answer on the connection through send(); false from send means the client left.
  using Reply = std::function<void(FakeServer&, int fd)>;

  FakeServer(Reply start, Reply result) : start_(std::move(start)), result_(std::move(result)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      throw std::runtime_error("the fake server cannot listen");
    port_ = ntohs(at.sin_port);
    accepter_ = std::thread([this] { accept_all(); });
  }
  ~FakeServer() {
    stopping_ = true;
    accepter_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool stopping() const { return stopping_; }
  std::atomic<bool> result_asked{false};
  std::atomic<std::size_t> bytes_sent{0};

  bool send(int fd, std::string_view bytes) {
    while (!bytes.empty() && !stopping_) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes_sent += static_cast<std::size_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty();
  }
  // Waits as long as asked, or until the test ends; false when the client has gone.
  bool pause(std::chrono::milliseconds wait, int fd) {
    const auto until = Clock::now() + wait;
    while (Clock::now() < until && !stopping_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char c;
        if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return false;
      }
    }
    return !stopping_;
  }

 private:
  void accept_all() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd >= 0) connections_.emplace_back([this, fd] { serve(fd); });
    }
  }
  void serve(int fd) {
    std::string request;
    char buffer[4096];
    // The request: its head, then as many body bytes as it says.
    for (std::size_t head_end = std::string::npos; !stopping_;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
      if (head_end == std::string::npos) head_end = request.find("\r\n\r\n");
      if (head_end == std::string::npos) continue;
      std::size_t length = 0;
      if (const std::size_t at = request.find("Content-Length: "); at != std::string::npos)
        length = std::stoul(request.substr(at + 16));
      if (request.size() >= head_end + 4 + length) break;
    }
    if (request.starts_with("POST /api/start ")) start_(*this, fd);
    else if (request.starts_with("POST /api/result ")) {
      result_asked = true;
      result_(*this, fd);
    }
    ::close(fd);
  }

  Reply start_, result_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accepter_;
  std::vector<std::thread> connections_;
};

std::string whole(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}
FakeServer::Reply answers(int status, std::string body) {
  return [status, body](FakeServer& s, int fd) { s.send(fd, whole(status, body)); };
}
FakeServer::Reply a_good_start() {
  return answers(200, "{\"session\":\"fake-1\",\"clock\":\"09:41:27\",\"class\":\"Prova\",\"file\":" +
                          classroom::json_string(golden("win/board-before")) + ",\"board\":[]}");
}
FakeServer::Reply endless_chunks() {
  return [](FakeServer& s, int fd) {
    if (!s.send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    const std::string chunk = "1000\r\n" + std::string(0x1000, ' ') + "\r\n";
    while (s.send(fd, chunk)) {}
  };
}
FakeServer::Reply hundred_megabytes() {
  return [](FakeServer& s, int fd) {
    constexpr std::size_t kSize = 100u << 20;
    if (!s.send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(kSize) +
                        "\r\n\r\n"))
      return;
    const std::string block(1u << 16, ' ');
    for (std::size_t sent = 0; sent < kSize && s.send(fd, block); sent += block.size()) {}
  };
}
FakeServer::Reply endless_headers() {
  return [](FakeServer& s, int fd) {
    if (!s.send(fd, "HTTP/1.1 200 OK\r\n")) return;
    while (s.send(fd, "X-More: yes\r\n")) {}
  };
}
// A whole good-looking answer, one byte at a time.
FakeServer::Reply drips(std::chrono::milliseconds every) {
  return [every](FakeServer& s, int fd) {
    for (char c : whole(200, std::string(200, ' ') + "{}"))
      if (!s.send(fd, std::string(1, c)) || !s.pause(every, fd)) return;
  };
}
FakeServer::Reply never_answers() {
  return [](FakeServer& s, int fd) { s.pause(std::chrono::hours(1), fd); };
}

// ---- The rows -----------------------------------------------------------------------------------

struct Hostile {
  const char* name;
  FakeServer::Reply reply;
  const char* said;  // what the refusal or the kept result's report says of the server
};

// Answers too large or not JSON: ended as soon as they show it.
std::vector<Hostile> sized_rows() {
  return {
      {"endless chunked answer", endless_chunks(), "more than 64 KiB"},
      {"100 MB answer", hundred_megabytes(), "more than 64 KiB"},
      {"endless header lines", endless_headers(), "more than 64 KiB"},
      {"malformed JSON", answers(200, "{\"session\": \"s\", \"clock\": \"09:41:27\", \"file\": \""),
       "not a JSON object"},
  };
}
// Answers that take their time: left at the exchange's deadline, the game's own 10 s.
std::vector<Hostile> timed_rows() {
  return {
      {"an answer dripping a byte every 3 s", drips(3000ms), "no whole answer within 10 s"},
      {"no answer at all", never_answers(), "no whole answer within 10 s"},
  };
}

// What a forked child did: its failures, the time it took, how far its memory grew.
struct ChildRun {
  std::string failures;
  double seconds = 0;
  long grown_kib = 0;
};

// A figure of this process's memory from /proc/self/status ("VmRSS", "VmHWM"), in KiB.
long memory_kib(const char* figure) {
  long kib = 0;
  const std::string wanted = std::string(figure) + ": %ld";
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, wanted.c_str(), &kib) == 1) break;
    std::fclose(f);
  }
  return kib;
}

// Runs `body` in a child process, whose peak memory is its own to measure (its peak less what it
// held as it began); the fake server stays in this one.
ChildRun in_a_child(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("no pipe");
  const auto began = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const long before = memory_kib("VmRSS");
    std::string failures;
    try {
      failures = body();
    } catch (const std::exception& e) {
      failures = std::string("threw: ") + e.what();
    }
    const long grown = memory_kib("VmHWM") - before;
    (void)!::write(out[1], &grown, sizeof grown);
    (void)!::write(out[1], failures.data(), failures.size());
    ::_exit(0);
  }
  ::close(out[1]);
  ChildRun run;
  std::string said;
  char buffer[1024];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  if (said.size() >= sizeof run.grown_kib) {
    std::memcpy(&run.grown_kib, said.data(), sizeof run.grown_kib);
    run.failures = said.substr(sizeof run.grown_kib);
  } else {
    run.failures = "the child said nothing";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    run.failures += " (the child died: status " + std::to_string(status) + ")";
  return run;
}

constexpr long kSmallGrowthKib = 24 * 1024;  // a game that held a 100 MB answer would grow by more than 100 MB

// ---- Playing against it ---------------------------------------------------------------------------

// A script host that records the captions it is shown, and closes its window when asked.
class WatchedHost : public ScriptHost {
 public:
  using ScriptHost::ScriptHost;
  std::function<bool()> closes_now;
  std::vector<Caption> captions;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override {
    if (closes_now && closes_now()) throw ProgramEnd{0};
    ScriptHost::wait(screen, keys, deadline_s, reason);
  }
  void show_caption(const Caption& caption) override {
    captions.push_back(caption);
    ScriptHost::show_caption(caption);
  }
};

ScriptOptions options_in(const fs::path& own) {
  ScriptOptions options;
  options.keys = parse_key_script(golden("win/keys"));
  options.places.picture_dirs = {asset_dir()};
  options.places.own_dir = own;
  return options;
}

std::size_t utf8_length(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The game's result was kept whole, stderr said so and the table's caption did: "" or what is wrong.
std::string kept_and_told(const fs::path& own, const WatchedHost& inner, const std::string& said) {
  std::string wrong;
  const std::vector<fs::path> kept = kept_class_results(own);
  if (kept.size() != 1) return "kept " + std::to_string(kept.size()) + " files, not one";
  const std::string record = read_text(kept[0]);
  if (string_member(record, "session") != "fake-1") wrong += " the kept record's session is wrong;";
  if (parse_key_script(string_member(record, "keys")).size() + 9 != parse_key_script(golden("win/keys")).size())
    wrong += " the kept record's keys are not the game's up to the table;";
  bool told = false;
  for (const std::string& line : inner.reports()) {
    if (line.find("takes one result") != std::string::npos) wrong += " a report says the board took it: " + line + ";";
    if (line.find("is kept in " + kept[0].string()) != std::string::npos && line.find(said) != std::string::npos)
      told = true;
  }
  if (!told) wrong += " no report says it is kept and why (" + said + ");";
  bool caption_told = false;
  for (const Caption& caption : inner.captions) {
    if (!caption.kind.starts_with("leaderboard ")) continue;
    if (!caption.english.empty() &&
        caption.english.back().find("not on the class board yet: it is kept") != std::string::npos)
      caption_told = true;
    for (const std::vector<std::string>* lines : {&caption.italian, &caption.english})
      for (const std::string& line : *lines)
        if (utf8_length(line) > static_cast<std::size_t>(kCaptionColumns))
          wrong += " a caption line is too long: " + line + ";";
  }
  if (!caption_told) wrong += " the table's caption does not say the result is kept;";
  return wrong;
}

// Each row's server at the start: refused with what it did said, within the deadline (no sooner
// than it for a slow server), memory small.
void refused_at_the_start(const std::vector<Hostile>& rows, const classroom::ExchangeLimits& limits, bool slow) {
  const double deadline = std::chrono::duration<double>(limits.deadline).count();
  for (const Hostile& row : rows) {
    SCOPED_TRACE(row.name);
    FakeServer server(row.reply, answers(500, "{}"));
    const ChildRun run = in_a_child([&] {
      try {
        classroom::join_class(server.url(), limits);
        return std::string("joined a class");
      } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        return message.find(row.said) != std::string::npos ? std::string() : "the refusal says: " + message;
      }
    });
    EXPECT_EQ(run.failures, "");
    EXPECT_LT(run.seconds, deadline + 2.0) << "the start outlived its deadline";
    if (slow) {
      EXPECT_GT(run.seconds, deadline - 0.5) << "the start was given up before its deadline";
    }
    EXPECT_LT(run.grown_kib, kSmallGrowthKib) << "the game's memory grew with the answer";
  }
}

// Each row's server at the result, after a good start: the result kept and told, the exchange
// within its deadline beyond the game's own time, memory small.
void kept_at_the_result(const std::vector<Hostile>& rows, const classroom::ExchangeLimits& limits) {
  const double deadline = std::chrono::duration<double>(limits.deadline).count();
  // A server that answers 500 at once first: what the others take beyond it is their exchange.
  std::vector<Hostile> all = rows;
  all.insert(all.begin(),
             {"500 at the result", answers(500, "{\"error\":\"the disk is full\"}"), "answers 500: the disk is full"});
  double first = 0;
  for (const Hostile& row : all) {
    SCOPED_TRACE(row.name);
    TempFolder own;
    FakeServer server(a_good_start(), row.reply);
    const ChildRun run = in_a_child([&] {
      WatchedHost inner(options_in(own.path()));
      std::string wrong;
      {
        classroom::ClassPlayHost host(inner, classroom::join_class(server.url(), limits), limits);
        if (play_with_class(host).empty()) wrong += " the table says the result is saved;";
      }
      return wrong + kept_and_told(own.path(), inner, row.said);
    });
    EXPECT_EQ(run.failures, "");
    if (first == 0) first = run.seconds;
    EXPECT_LT(run.seconds - first, deadline + 2.0) << "the result's exchange outlived its deadline";
    EXPECT_LT(run.grown_kib, kSmallGrowthKib) << "the game's memory grew with the answer";
    EXPECT_TRUE(server.result_asked);
  }
}

TEST(ClassClient, AnAnswerTooLargeOrNotJsonIsRefusedAtTheStart) { refused_at_the_start(sized_rows(), {}, false); }

TEST(ClassClient, AResultAnAnswerTooLargeOrNotJsonLeavesIsKept) {
  std::vector<Hostile> rows = sized_rows();
  rows.back().said = "answers with something that is not a JSON object";
  kept_at_the_result(rows, {});
}

TEST(ClassClientSlow, ASlowServerIsLeftAtTheDeadlineOfTheStart) { refused_at_the_start(timed_rows(), {}, true); }

TEST(ClassClientSlow, AResultASlowServerHoldsIsKeptAtTheDeadline) { kept_at_the_result(timed_rows(), {}); }

// A server that answers 500 to the result, then takes it when it is tried again a few seconds
// later while the game still runs: the kept file goes, and stderr says the result is placed.
TEST(ClassClientSlow, AResultNotTakenIsTriedAgainWhileTheGameRuns) {
  TempFolder own;
  std::atomic<int> tries{0};
  FakeServer server(a_good_start(), [&tries](FakeServer& s, int fd) {
    if (tries++ == 0) s.send(fd, whole(500, "{\"error\":\"busy\"}"));
    else s.send(fd, whole(200, "{\"file\":\"\",\"place\":2,\"board\":[]}"));
  });
  WatchedHost inner(options_in(own.path()));
  {
    classroom::ClassPlayHost host(inner, classroom::join_class(server.url()));
    EXPECT_NE(play_with_class(host), "");
    ASSERT_EQ(kept_class_results(own.path()).size(), 1u) << "the result not taken is not kept";
    for (int i = 0; i < 300 && tries < 2; ++i) std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 40 && !kept_class_results(own.path()).empty(); ++i) {
      KeyBuffer keys;
      host.collect_keys(keys);  // the sending thread's news is acted on by the game's thread
      std::this_thread::sleep_for(50ms);
    }
  }
  EXPECT_EQ(tries, 2) << "the result was not tried again";
  EXPECT_TRUE(kept_class_results(own.path()).empty()) << "the file of the result placed later is still there";
  bool told = false;
  for (const std::string& line : inner.reports())
    told = told || line.find("the result of game 1 is on the class board at " + server.url() + " now, in place 2") !=
                       std::string::npos;
  EXPECT_TRUE(told) << "stderr does not say the result is placed";
}

// At the game's own limits: closing the window, or a stop request from another thread, while the
// server holds the result without answering ends the wait at once, and the result is kept.
TEST(ClassClient, ClosingWhileTheResultIsOnItsWayEndsAtOnce) {
  struct Way {
    const char* name;
    bool by_window;
  };
  for (const Way& way : {Way{"the window closed", true}, Way{"a stop request", false}}) {
    SCOPED_TRACE(way.name);
    TempFolder own;
    FakeServer server(a_good_start(), never_answers());
    WatchedHost inner(options_in(own.path()));
    Clock::time_point asked{};
    if (way.by_window) inner.closes_now = [&] { return server.result_asked.load(); };
    {
      classroom::ClassPlayHost host(inner, classroom::join_class(server.url()));
      std::thread stopper;
      if (!way.by_window)
        stopper = std::thread([&] {
          while (!server.result_asked) std::this_thread::sleep_for(5ms);
          host.stop();
        });
      play_with_class(host);
      if (stopper.joinable()) stopper.join();
      asked = Clock::now();
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 1.0) << "the game waited at its end";
    EXPECT_TRUE(server.result_asked);
    const std::vector<fs::path> kept = kept_class_results(own.path());
    ASSERT_EQ(kept.size(), 1u) << "the result on its way is not kept";
    EXPECT_EQ(string_member(read_text(kept[0]), "session"), "fake-1");
  }
}

// The answers' JSON: one object, well formed, whatever the server writes.
TEST(ClassClient, AnAnswerIsOneWellFormedObject) {
  struct Case {
    const char* text;
    bool good;
  };
  const Case cases[] = {
      {R"({"session":"a","n":12,"x":[1,{"y":null}],"t":true})", true},
      {" { \"a\" : \"b\\u00e8\\n\" } \n", true},
      {"{}", true},
      {R"({"a":-0.5e+3})", true},
      {R"({"a":"b"} x)", false},        // text after the object
      {R"({"a":"b",})", false},         // a comma with no member after it
      {R"({"a":"b","a":"c"})", false},  // a member named twice
      {R"({"a":01})", false},           // a number with a leading zero
      {R"({"a":"\x"})", false},         // a bad escape
      {"{\"a\":\"\x01\"}", false},      // a control character in a string
      {R"({"a":"b")", false},           // not closed
      {R"(["a"])", false},              // not an object
      {"", false},
      {R"({"a":tru})", false},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(classroom::answer_members(c.text, error).has_value(), c.good) << c.text << " " << error;
    if (!c.good) {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
  std::string deep(40, '[');
  deep = "{\"a\":" + deep + std::string(40, ']') + "}";
  std::string error;
  EXPECT_FALSE(classroom::answer_members(deep, error)) << "a value nested 40 deep is taken";
  const auto members = classroom::answer_members(R"({"s":"a\"b\u00e8","n":3})", error);
  ASSERT_TRUE(members);
  EXPECT_EQ(classroom::answer_string(*members, "s"), "a\"b\xc3\xa8");
  EXPECT_EQ(classroom::answer_string(*members, "n"), std::nullopt) << "a number read as a string";
}

}  // namespace
}  // namespace morbi::test
