// Behind a load balancer: the client's address is taken from X-Forwarded-For only when the
// request comes from a balancer the server was told of; anyone else's header is ignored, so a
// forged one buys no more starts and no more connections.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "class/http_transport.h"
#include "tests/class/raw_client.h"
#include "tests/class/server_case.h"

namespace morbi::test {
namespace {
using classroom::forwarded_client;
using classroom::HeaderList;
using classroom::ServerConfig;

constexpr const char* kBalancer = "127.0.0.9";
constexpr const char* kOther = "127.0.0.5";

TEST(ForwardedClient, OnlyATrustedPeersHeaderNamesTheClient) {
  const std::vector<std::string> trusted = {"10.0.0.1", "10.0.0.2", "::1"};
  struct Case {
    const char* what;
    std::string peer;
    HeaderList headers;
    std::string client;
  };
  const std::vector<Case> cases = {
      {"an untrusted peer's header is ignored", "192.0.2.7", {{"X-Forwarded-For", "198.51.100.1"}}, "192.0.2.7"},
      {"a trusted peer names its client", "10.0.0.1", {{"X-Forwarded-For", "198.51.100.1"}}, "198.51.100.1"},
      {"the header's name in any case", "10.0.0.1", {{"x-forwarded-for", "198.51.100.1"}}, "198.51.100.1"},
      {"the rightmost untrusted, past a chain of balancers",
       "10.0.0.1",
       {{"X-Forwarded-For", "203.0.113.5, 198.51.100.1, 10.0.0.2"}},
       "198.51.100.1"},
      {"what the client wrote left of it counts for nothing",
       "10.0.0.1",
       {{"X-Forwarded-For", "10.0.0.2,198.51.100.1"}},
       "198.51.100.1"},
      {"several headers read as one list",
       "10.0.0.1",
       {{"X-Forwarded-For", "203.0.113.5"}, {"X-Forwarded-For", " 198.51.100.9 "}},
       "198.51.100.9"},
      {"no header: the balancer itself", "10.0.0.1", {}, "10.0.0.1"},
      {"only balancers named", "10.0.0.1", {{"X-Forwarded-For", "10.0.0.2, 10.0.0.1"}}, "10.0.0.1"},
      {"garbage where the balancer wrote",
       "10.0.0.1",
       {{"X-Forwarded-For", "198.51.100.1, not-an-address"}},
       "10.0.0.1"},
      {"an empty header", "10.0.0.1", {{"X-Forwarded-For", ""}}, "10.0.0.1"},
      {"IPv6 clients, and IPv4 written in IPv6",
       "::1",
       {{"X-Forwarded-For", "2001:db8::1, ::ffff:198.51.100.4"}},
       "198.51.100.4"},
      {"an IPv6 client", "::1", {{"X-Forwarded-For", "2001:DB8::1"}}, "2001:db8::1"},
  };
  for (const Case& k : cases) EXPECT_EQ(forwarded_client(k.peer, k.headers, trusted), k.client) << k.what;
}

std::string start_from(int port, const char* from, const std::string& forwarded) {
  RawClient c(port, from);
  if (!c.connected()) return "no connection";
  const std::string header = forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n";
  c.send("POST /api/start HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + header +
         "Content-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  c.read_for(std::chrono::seconds(10));
  return std::to_string(c.status());
}

void behind_a_balancer(ServerConfig& c) {
  c.limits.per_address_per_minute = 2;
  c.limits.transport.per_address = 2;
  c.limits.transport.trusted_proxies = {kBalancer};
}

TEST_F(ClassServerTest, StartsAreCountedByTheForwardedClientOnlyFromTheBalancer) {
  ClassServerRun run(board(), behind_a_balancer);
  const int port = run.port();
  // Through the balancer each client has its own share.
  EXPECT_EQ(start_from(port, kBalancer, "198.51.100.1"), "200");
  EXPECT_EQ(start_from(port, kBalancer, "198.51.100.1"), "200");
  EXPECT_EQ(start_from(port, kBalancer, "198.51.100.1"), "429") << "the client's third start within a minute";
  EXPECT_EQ(start_from(port, kBalancer, "198.51.100.2"), "200") << "another client behind the same balancer";
  // A client that writes an address left of its own gains nothing: the balancer appended its real one.
  EXPECT_EQ(start_from(port, kBalancer, "203.0.113.77, 198.51.100.1"), "429");
  // From anyone else the header is ignored, however it changes.
  EXPECT_EQ(start_from(port, kOther, "198.51.100.10"), "200");
  EXPECT_EQ(start_from(port, kOther, "198.51.100.11"), "200");
  EXPECT_EQ(start_from(port, kOther, "198.51.100.12"), "429") << "a forged header bought another start";
  // And the balancer's own share is its own too, not its clients'.
  EXPECT_EQ(start_from(port, kBalancer, ""), "200");
}

TEST_F(ClassServerTest, OnlyTheBalancerHoldsMoreThanAnAddressesShareOfConnections) {
  ClassServerRun run(board(), behind_a_balancer);
  const auto open_from = [&](const char* from, std::size_t count) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (std::size_t i = 0; i < count; ++i) held.push_back(std::make_unique<RawClient>(run.port(), from));
    return held;
  };
  // Each connection held open, then one more asks for the board.
  const auto answered_after = [&](const char* from, std::size_t held_count) {
    const auto held = open_from(from, held_count);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawClient c(run.port(), from);
    c.send("GET /api/board HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(run.port()) +
           "\r\nX-Forwarded-For: 198.51.100.3\r\nConnection: close\r\n\r\n");
    c.read_for(std::chrono::seconds(10));
    return c.status();
  };
  EXPECT_EQ(answered_after(kBalancer, 6), 200);
  EXPECT_EQ(answered_after(kOther, 2), 503) << "the share of an address that is no balancer";
}

}  // namespace
}  // namespace morbi::test
