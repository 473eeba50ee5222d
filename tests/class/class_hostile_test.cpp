// Hostile clients against the class server: each row is one address that tries to hold, swamp or
// trick the server, what the server must do to it, and meanwhile another student's game started
// and the teacher's standings listening, as if the hostile address were not there.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "tests/class/raw_client.h"
#include "tests/class/server_case.h"

namespace morbi::test {
namespace {
using classroom::ServerConfig;
using namespace std::chrono_literals;

constexpr const char* kHostile = "127.0.0.9";
constexpr const char* kStudent = "127.0.0.1";
// The rig's server: deadlines short, so a row takes seconds; the per-address share as in class.
constexpr auto kDeadline = 1500ms;
constexpr std::size_t kShare = 16;
// A connection the server should have let go is seen closed by then: the deadline, and a wide
// margin for a loaded machine; far less than a client that drips for ever would take.
constexpr auto kLetGoBy = 8s;
constexpr std::chrono::steady_clock::duration kAttackLasts = 12s;

void tune(ServerConfig& c) {
  c.limits.threads = 4;
  c.limits.transport.header_deadline = kDeadline;
  c.limits.transport.body_deadline = kDeadline;
  c.limits.transport.idle_timeout = kDeadline;
  c.limits.transport.per_address = kShare;
}

std::string host_line(int port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// Opens `count` connections from the hostile address that each send `head` and then `drip`
// every 200 ms; "" when every one was let go in time (refused at once, or closed by its deadline).
std::string drip(int port, int count, const std::string& head, const std::string& drip_bytes) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<RawClient>(port, kHostile));
    if (!clients.back()->connected()) return "a hostile connection could not even connect";
    clients.back()->send(head);
  }
  const auto begun = std::chrono::steady_clock::now();
  std::size_t open = clients.size();
  while (open > 0 && std::chrono::steady_clock::now() - begun < kAttackLasts) {
    open = 0;
    for (auto& c : clients) {
      c->read_for(0ms);
      if (c->closed()) continue;
      if (c->send(drip_bytes)) ++open;
    }
    std::this_thread::sleep_for(200ms);
  }
  std::size_t refused = 0;
  for (auto& c : clients) {
    c->read_for(0ms);
    if (!c->closed()) return "a dripping connection is still held after " + std::to_string(kAttackLasts / 1s) + " s";
    if (c->status() == 503) ++refused;
  }
  if (count > static_cast<int>(kShare) && refused < count - kShare)
    return "only " + std::to_string(refused) + " of " + std::to_string(count) +
           " were refused at the door; one address holds more than its share";
  return "";
}

// Sends `head`, then `piece` without pause until the server answers; "" when it answers
// `status` long before `most` bytes were sent.
std::string swamp(int port, const std::string& head, const std::string& piece, int status, std::size_t most) {
  RawClient c(port, kHostile);
  if (!c.send(head)) return "the server closed before the request's start";
  std::size_t sent = head.size();
  while (!c.answered() && sent < most && c.send(piece)) sent += piece.size();
  c.read_for(kLetGoBy, "\r\n\r\n");
  if (c.status() != status)
    return "answered " + std::to_string(c.status()) + " after " + std::to_string(sent) + " bytes: " + c.heard();
  if (sent >= most) return "the server read all " + std::to_string(sent) + " bytes before it answered";
  if (c.heard().find("\"error\"") == std::string::npos) return "the refusal gives no reason: " + c.heard();
  return "";
}

// One request from the hostile address; "" when answered `status` with a reason, then closed or kept.
std::string one_request(int port, const std::string& request, int status) {
  RawClient c(port, kHostile);
  c.send(request);
  c.read_for(kLetGoBy, "}");
  if (c.status() != status) return "answered " + std::to_string(c.status()) + ": " + c.heard();
  if (c.heard().find("\"error\"") == std::string::npos) return "the refusal gives no reason: " + c.heard();
  return "";
}

struct Row {
  const char* what;
  std::function<std::string(int port)> attack;
};

const Row kRows[] = {
    {"32 connections drip a header line each",
     [](int port) { return drip(port, 32, "POST /api/start HTTP/1.1\r\n", "X-Drip: 1\r\n"); }},
    {"16 connections drip a body byte each",
     [](int port) {
       return drip(port, 16,
                   "POST /api/start HTTP/1.1\r\n" + host_line(port) +
                       "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n",
                   " ");
     }},
    {"16 connections drip a chunk each",
     [](int port) {
       return drip(port, 16,
                   "POST /api/start HTTP/1.1\r\n" + host_line(port) +
                       "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
                   "1\r\n \r\n");
     }},
    {"an endless chunked body",
     [](int port) {
       const std::string chunk = "1000\r\n" + std::string(0x1000, ' ') + "\r\n";
       return swamp(port,
                    "POST /api/result HTTP/1.1\r\n" + host_line(port) +
                        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
                    chunk, 413, std::size_t{64} << 20);
     }},
    {"100,000 header lines",
     [](int port) {
       return swamp(port, "GET /api/board HTTP/1.1\r\n" + host_line(port), "X-Header: a value\r\n", 431,
                    100'000 * std::string("X-Header: a value\r\n").size());
     }},
    {"40 idle kept-alive connections",
     [](int port) {
       std::vector<std::unique_ptr<RawClient>> clients;
       int answered = 0;
       for (int i = 0; i < 40; ++i) {
         clients.push_back(std::make_unique<RawClient>(port, kHostile));
         clients.back()->send("GET /api/board HTTP/1.1\r\n" + host_line(port) + "\r\n");
         clients.back()->read_for(kLetGoBy, "}");
         if (clients.back()->status() == 200) ++answered;
         else if (clients.back()->status() != 503) return "a connection was answered " + clients.back()->heard();
       }
       if (answered == 0 || answered > static_cast<int>(kShare))
         return std::to_string(answered) + " of 40 connections from one address were served";
       for (auto& c : clients) {
         c->read_for(kLetGoBy);
         if (!c->closed()) return std::string("an idle connection is still open after its time");
       }
       return std::string();
     }},
    {"64 event streams that come back as soon as they are closed",
     [](int port) {
       std::vector<std::unique_ptr<RawClient>> streams(64);
       const auto begun = std::chrono::steady_clock::now();
       int opened = 0;
       while (std::chrono::steady_clock::now() - begun < 4s) {
         for (auto& s : streams) {
           if (s) s->read_for(0ms);
           if (s && !s->closed()) continue;
           s = std::make_unique<RawClient>(port, kHostile);
           s->send("GET /api/events HTTP/1.1\r\n" + host_line(port) + "\r\n");
           ++opened;
         }
         std::this_thread::sleep_for(50ms);
       }
       int listening = 0;
       for (auto& s : streams) {
         s->read_for(200ms, ": listening");
         if (s->heard().find(": listening") != std::string::npos && !s->closed()) ++listening;
       }
       if (listening > static_cast<int>(kShare)) return std::to_string(listening) + " streams listen from one address";
       return opened > 64 ? std::string() : std::string("the refused streams were never closed");
     }},
    {"a request for another host (a renamed address)",
     [](int port) {
       return one_request(
           port, "GET /api/board HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port) + "\r\n\r\n", 421);
     }},
    {"a cross-site text/plain post",
     [](int port) {
       return one_request(port,
                          "POST /api/start HTTP/1.1\r\n" + host_line(port) +
                              "Origin: http://attacker.example\r\nContent-Type: text/plain\r\nContent-Length: "
                              "2\r\n\r\n{}",
                          403);
     }},
};

// The student and the teacher meanwhile, from another address: a game starts, and the
// standings' stream listens. "" when both were answered in time.
std::string the_class_meanwhile(int port) {
  httplib::Client c(kStudent, port);
  c.set_connection_timeout(3, 0);
  c.set_read_timeout(3, 0);
  const auto res = c.Post("/api/start", "{}", "application/json");
  if (!res) return "the student's start was not answered";
  if (res->status != 200) return "the student's start was answered " + std::to_string(res->status) + ": " + res->body;
  RawClient teacher(port, kStudent);
  teacher.send("GET /api/events HTTP/1.1\r\n" + host_line(port) + "\r\n");
  teacher.read_for(3s, ": listening");
  if (teacher.status() != 200 || teacher.heard().find(": listening") == std::string::npos)
    return "the teacher's standings did not listen: " + teacher.heard();
  return "";
}

TEST_F(ClassServerTest, NoHostileAddressHoldsTheClass) {
  for (const Row& row : kRows) {
    ClassServerRun run(board(), tune);
    auto attack = std::async(std::launch::async, row.attack, run.port());
    std::this_thread::sleep_for(500ms);  // the attack in full swing
    EXPECT_EQ(the_class_meanwhile(run.port()), "") << row.what;
    EXPECT_EQ(attack.get(), "") << row.what;
    EXPECT_EQ(the_class_meanwhile(run.port()), "") << row.what << ", after it";
  }
}

}  // namespace
}  // namespace morbi::test
