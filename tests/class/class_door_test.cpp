// Who the class server answers: only requests for the addresses it printed (a page another
// name sends here is not answered), posts only as JSON from its own page, and its port for it
// alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include "class/address_qr.h"
#include "class/rate_limits.h"
#include "tests/class/raw_client.h"
#include "tests/class/server_case.h"

namespace morbi::test {
namespace {
using classroom::ServerConfig;

struct DoorCase {
  const char* what;
  std::string request;  // "PORT" stands for the server's port
  int status;
};

std::string with_port(std::string text, int port) {
  for (std::size_t at = text.find("PORT"); at != std::string::npos; at = text.find("PORT"))
    text.replace(at, 4, std::to_string(port));
  return text;
}

std::string post_start(const std::string& headers) {
  return "POST /api/start HTTP/1.1\r\n" + headers + "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
}

std::string get_board(const std::string& headers) {
  return "GET /api/board HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n";
}

void expect_doors(int port, const std::vector<DoorCase>& cases) {
  for (const DoorCase& k : cases) {
    RawClient c(port, "127.0.0.1");
    ASSERT_TRUE(c.connected());
    c.send(with_port(k.request, port));
    c.read_for(std::chrono::seconds(10));
    EXPECT_EQ(c.status(), k.status) << k.what << ":\n" << c.heard();
    if (k.status >= 400) {
      EXPECT_NE(c.heard().find("\"error\":"), std::string::npos) << k.what << ": no reason given";
    }
  }
}

// A server bound to loopback: its own address and the loopback names, with its port.
TEST_F(ClassServerTest, OnlyTheAddressesPrintedAreAnswered) {
  ClassServerRun run(board());
  expect_doors(run.port(),
               {
                   {"its address", get_board("Host: 127.0.0.1:PORT\r\n"), 200},
                   {"localhost", get_board("Host: localhost:PORT\r\n"), 200},
                   {"localhost in capitals", get_board("Host: LocalHost:PORT\r\n"), 200},
                   {"IPv6 loopback", get_board("Host: [::1]:PORT\r\n"), 200},
                   {"no port (80) where the server is not on 80", get_board("Host: localhost\r\n"), 421},
                   {"another port", get_board("Host: 127.0.0.1:1\r\n"), 421},
                   {"a renamed address (DNS rebinding)", get_board("Host: attacker.example:PORT\r\n"), 421},
                   {"a host with its name's user part", get_board("Host: attacker@127.0.0.1:PORT\r\n"), 421},
                   {"no Host at all", get_board(""), 400},
                   {"HTTP/1.0 without Host", "GET /api/board HTTP/1.0\r\n\r\n", 400},
               });
}

TEST_F(ClassServerTest, PostsAreJsonFromTheServersOwnPage) {
  ClassServerRun run(board());
  const std::string host = "Host: 127.0.0.1:PORT\r\n";
  expect_doors(
      run.port(),
      {
          {"our own clients: JSON, no Origin", post_start(host + "Content-Type: application/json\r\n"), 200},
          {"the page: JSON from its own origin",
           post_start(host + "Origin: http://127.0.0.1:PORT\r\nContent-Type: application/json; charset=utf-8\r\n"),
           200},
          {"the page at localhost",
           post_start("Host: localhost:PORT\r\nOrigin: http://localhost:PORT\r\nContent-Type: application/json\r\n"),
           200},
          {"the type in capitals", post_start(host + "Content-Type: Application/JSON\r\n"), 200},
          {"another site's page",
           post_start(host + "Origin: http://attacker.example\r\nContent-Type: application/json\r\n"), 403},
          {"another site's form as text/plain",
           post_start(host + "Origin: http://attacker.example\r\nContent-Type: text/plain\r\n"), 403},
          {"the page's origin on another port",
           post_start(host + "Origin: http://127.0.0.1:1\r\nContent-Type: application/json\r\n"), 403},
          {"an opaque origin (a sandboxed frame)",
           post_start(host + "Origin: null\r\nContent-Type: application/json\r\n"), 403},
          {"the page's origin over https",
           post_start(host + "Origin: https://127.0.0.1:PORT\r\nContent-Type: application/json\r\n"), 403},
          {"text/plain without Origin", post_start(host + "Content-Type: text/plain\r\n"), 415},
          {"a form's type", post_start(host + "Content-Type: application/x-www-form-urlencoded\r\n"), 415},
          {"no type", post_start(host), 415},
          {"a type that only starts as JSON", post_start(host + "Content-Type: application/jsonx\r\n"), 415},
      });
}

// A server on every address answers the address it printed for the students.
TEST_F(ClassServerTest, AServerOnEveryAddressAnswersTheStudentsAddress) {
  ClassServerRun run(board(), [](ServerConfig& c) {
    c.bind = "0.0.0.0";
    c.student_address = "http://192.0.2.7/";  // as printed, on port 80
  });
  expect_doors(run.port(), {
                               {"the students' address", get_board("Host: 192.0.2.7\r\n"), 200},
                               {"the students' address with its port 80", get_board("Host: 192.0.2.7:80\r\n"), 200},
                               {"this machine's loopback", get_board("Host: 127.0.0.1:PORT\r\n"), 200},
                               {"a neighbour's address", get_board("Host: 192.0.2.8\r\n"), 421},
                           });
}

// Behind a balancer that ends TLS, the class's https address is answered and its pages post
// from it; other names and other sites still are not.
TEST_F(ClassServerTest, AServerBehindABalancerAnswersTheClassAddress) {
  ClassServerRun run(board(), [](ServerConfig& c) { c.student_address = "https://classe.example.org/"; });
  const std::string json = "Content-Type: application/json\r\n";
  expect_doors(run.port(),
               {
                   {"the class's address", get_board("Host: classe.example.org\r\n"), 200},
                   {"with its port 443", get_board("Host: classe.example.org:443\r\n"), 200},
                   {"this machine's loopback", get_board("Host: 127.0.0.1:PORT\r\n"), 200},
                   {"another name", get_board("Host: classe.example.org.attacker.example\r\n"), 421},
                   {"the page's post",
                    post_start("Host: classe.example.org\r\nOrigin: https://classe.example.org\r\n" + json), 200},
                   {"another site's post",
                    post_start("Host: classe.example.org\r\nOrigin: https://attacker.example\r\n" + json), 403},
                   {"the class's origin at a loopback Host",
                    post_start("Host: 127.0.0.1:PORT\r\nOrigin: https://classe.example.org\r\n" + json), 403},
               });
}

TEST(ClassAddress, TheClassAddressIsTakenOnlyInItsPlainForm) {
  struct Case {
    const char* given;
    std::optional<std::string> taken;
  } cases[] = {
      {"http://classe.example.org", "http://classe.example.org/"},
      {"HTTPS://Classe.Example.ORG:443/", "https://classe.example.org/"},
      {"http://classe.example.org:80/", "http://classe.example.org/"},
      {"https://10.0.0.10:8443/", "https://10.0.0.10:8443/"},
      {"http://[2001:db8::1]:8080/", "http://[2001:db8::1]:8080/"},
      {"ftp://classe.example.org/", std::nullopt},
      {"classe.example.org", std::nullopt},
      {"http://user@classe.example.org/", std::nullopt},
      {"http://classe.example.org/standings", std::nullopt},
      {"http://classe.example.org/?x=1", std::nullopt},
      {"http://classe.example.org:0/", std::nullopt},
      {"http://classe.example.org:65536/", std::nullopt},
      {"http://classe.example.org:/", std::nullopt},
      {"http://-classe.example.org/", std::nullopt},
      {"http://", std::nullopt},
      {"http://[2001:db8::zz]/", std::nullopt},
      {"http://[::::]/", std::nullopt},
      {"http://classe example/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(classroom::class_address(c.given), c.taken) << c.given;
}

// The game's files go out whole, the same bytes to every student, one after another on one
// connection; the page is taken into its class mode.
TEST_F(ClassServerTest, TheGamesFilesAreSentWhole) {
  const std::filesystem::path site = dir_.path() / "site";
  std::filesystem::create_directory(site);
  std::string wasm;
  for (int i = 0; i < 300'000; ++i)
    wasm += static_cast<char>((i * 31 + i / 256) % 256);  // NULs and all, larger than a write
  write_text_file(site / "index.html", "<p>game</p><script src=\"morbilantesca.js\"></script>");
  write_text_file(site / "morbilantesca.js", "var game = 1;");
  write_text_file(site / "morbilantesca.wasm", wasm);
  write_text_file(site / "class_mode.js", "var classMode = 2;");
  ClassServerRun run(board(), [&](ServerConfig& c) { c.site = site; });
  httplib::Client c = run.client();
  c.set_keep_alive(true);
  struct File {
    const char* path;
    std::string bytes;
    const char* type;
  };
  const File files[] = {
      {"/morbilantesca.wasm", wasm, "application/wasm"},
      {"/morbilantesca.js", "var game = 1;", "text/javascript; charset=utf-8"},
      {"/class_mode.js", "var classMode = 2;", "text/javascript; charset=utf-8"},
      {"/morbilantesca.wasm", wasm, "application/wasm"},
  };
  for (const File& f : files) {
    const auto res = c.Get(f.path);
    ASSERT_TRUE(res) << f.path;
    EXPECT_EQ(res->status, 200) << f.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), f.type) << f.path;
    EXPECT_TRUE(res->body == f.bytes) << f.path << ": " << res->body.size() << " bytes of " << f.bytes.size();
  }
  const auto page = c.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<script src=\"morbilantesca.js\"></script>\n<script src=\"class_board.js\"></script>\n"
                            "<script src=\"class_mode.js\"></script>"),
            std::string::npos)
      << page->body;
}

// A second server on a port already taken does not start: the first keeps every start.
TEST_F(ClassServerTest, APortServesOneServerAlone) {
  ClassServerRun first(board());
  TempFolder other;
  write_text_file(other.path() / "graduor", golden("win/board-before"));
  ServerConfig config = first.config();
  config.board = other.path() / "graduor";
  config.port = first.port();
  classroom::ClassServer second(config);
  try {
    second.bind();
    ADD_FAILURE() << "a second server took the same port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
  // The program says so and ends with status 1, as its manual page says.
  const std::string command = "timeout 20 " + std::string(MORBI_BIN_DIR) +
                              "/morbilantesca-class --bind 127.0.0.1 --port " + std::to_string(first.port()) +
                              " --board " + config.board.string() + " >/dev/null 2>" + (other.path() / "err").string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << read_text(other.path() / "err");
  EXPECT_NE(read_text(other.path() / "err").find("in use"), std::string::npos) << read_text(other.path() / "err");
  httplib::Client c = first.client();
  const auto res = c.Post("/api/start", "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace morbi::test

namespace morbi::test {
namespace {

// One network's share: an IPv4 address alone, an IPv6 address with every other of its /64, and
// an IPv4 client reached over IPv6 as its IPv4 self.
TEST(AddressShare, OneNetworkCountsAsOneAddress) {
  struct Case {
    const char* first;
    const char* second;
    bool shared;
  };
  const Case cases[] = {
      {"192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.8", false},
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
      {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
      {"::ffff:192.0.2.7", "192.0.2.7", true},
      {"::ffff:192.0.2.7", "192.0.2.8", false},
  };
  for (const Case& k : cases) {
    classroom::RateLimits limits(1);
    EXPECT_TRUE(limits.allow(k.first, "start")) << k.first;
    EXPECT_EQ(!limits.allow(k.second, "start"), k.shared) << k.first << " and " << k.second;
  }
}

}  // namespace
}  // namespace morbi::test
