// The pages the class server serves: the browser game's files whole, as they are in its folder,
// with the class board's script before the class mode's; the standings' and the teacher's pages
// as they are in web/; and the teacher's answers only for the teacher's secret, a wrong one
// refused and, tried too often, rate-limited.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/class/class_fixture.h"
#include "tests/class/server_case.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

std::string web_file(const std::string& name) { return read_text(fs::path(MORBI_SOURCE_DIR) / "web" / name); }

TEST_F(ClassServerTest, TheGamesFilesAndTheClassPagesAreServedWhole) {
  const fs::path site = dir_.path() / "site";
  fs::create_directory(site);
  // A script and a WebAssembly of some hundreds of kilobytes, each byte from its place.
  std::string script, wasm;
  for (int i = 0; i < 300'000; ++i) script += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 700'000; ++i) wasm += static_cast<char>(i * 7 % 251);
  write_text_file(site / "index.html", "<html><body><script src=\"morbilantesca.js\"></script></body></html>\n");
  write_text_file(site / "morbilantesca.js", script);
  write_text_file(site / "morbilantesca.wasm", wasm);
  write_text_file(site / "class_mode.js", "'use strict';\n");
  ClassServerRun run(board(), [&](classroom::ServerConfig& c) { c.site = site; });
  httplib::Client c = run.client();
  const struct {
    const char* path;
    std::string body;
    const char* type;
  } files[] = {
      {"/morbilantesca.js", script, "text/javascript; charset=utf-8"},
      {"/morbilantesca.wasm", wasm, "application/wasm"},
      {"/class_mode.js", "'use strict';\n", "text/javascript; charset=utf-8"},
      {"/class_board.js", web_file("class_board.js"), "text/javascript; charset=utf-8"},
      {"/standings", web_file("standings.html"), "text/html; charset=utf-8"},
      {"/standings.js", web_file("standings.js"), "text/javascript; charset=utf-8"},
      {"/standings.css", web_file("standings.css"), "text/css; charset=utf-8"},
      {"/teacher", web_file("teacher.html"), "text/html; charset=utf-8"},
      {"/teacher.js", web_file("teacher.js"), "text/javascript; charset=utf-8"},
      {"/teacher.css", web_file("teacher.css"), "text/css; charset=utf-8"},
  };
  for (const auto& f : files) {
    // Twice: the second answer on the same connection is as whole as the first.
    for (int round = 0; round < 2; ++round) {
      const auto res = c.Get(f.path);
      ASSERT_TRUE(res) << f.path;
      EXPECT_EQ(res->status, 200) << f.path;
      EXPECT_EQ(res->get_header_value("Content-Type"), f.type) << f.path;
      EXPECT_TRUE(res->body == f.body) << f.path << ": " << res->body.size() << " bytes of " << f.body.size();
    }
  }
  // The class mode comes after the game's script and the board's script it uses.
  const auto page = c.Get("/");
  ASSERT_TRUE(page);
  const std::size_t game = page->body.find("morbilantesca.js");
  const std::size_t board_script = page->body.find("class_board.js");
  const std::size_t mode = page->body.find("class_mode.js");
  ASSERT_NE(mode, std::string::npos) << page->body;
  EXPECT_LT(game, board_script);
  EXPECT_LT(board_script, mode);
  // Nothing the teacher keeps is in a page anyone may fetch.
  for (const auto& f : files) EXPECT_EQ(f.body.find(run.config().secret), std::string::npos) << f.path;
}

TEST_F(ClassServerTest, TheTeachersAnswersAreForTheSecretAlone) {
  ClassServerRun run(board(), [](classroom::ServerConfig& c) { c.limits.per_address_per_minute = 3; });
  httplib::Client c = run.client();
  const std::string right = "{\"secret\":\"" + run.config().secret + "\"}";
  const struct {
    const char* what;
    std::string body;
    const char* type;
    int status;
  } refused[] = {
      {"a wrong secret", "{\"secret\":\"teacher-secret-for-test\"}", "application/json", 403},
      {"no secret", "{}", "application/json", 403},
      {"the secret and more", "{\"secret\":\"" + run.config().secret + "\",\"x\":\"y\"}", "application/json", 403},
      {"not JSON", "secret=" + run.config().secret, "application/x-www-form-urlencoded", 415},
  };
  // The route refuses what is not the secret (each try counting for the address).
  int tries = 0;
  for (const auto& r : refused) {
    const auto res = c.Post("/api/teacher", r.body, r.type);
    ASSERT_TRUE(res) << r.what;
    if (r.status != 415) ++tries;
    EXPECT_EQ(res->status, tries > 3 ? 429 : r.status) << r.what << ": " << res->body;
    EXPECT_EQ(res->body.find("\"players\""), std::string::npos) << r.what;
  }
  // Three tries a minute from one address: the right secret waits too, then is answered.
  const auto waited = c.Post("/api/teacher", right, "application/json");
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->status, 429);
  // A secret never goes in an address: a GET of the teacher's answers is not one of them.
  const auto asked = c.Get(("/api/teacher?secret=" + run.config().secret).c_str());
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->status, 405);
}

}  // namespace
}  // namespace morbi::test
