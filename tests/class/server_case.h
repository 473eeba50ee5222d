// A class server test's fixture: the golden game's board before it in a fresh folder, the
// winning game's clock, and a game started as the page starts one.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/class/class_fixture.h"

namespace morbi::test {

inline const std::string kWinClock = "09:41:27";

struct Started {
  std::string session;
  std::string clock;
};

inline Started start_game(httplib::Client& c) {
  const auto res = c.Post("/api/start", "{}", "application/json");
  if (!res || res->status != 200) throw std::runtime_error("no game started");
  return {string_member(res->body, "session"), string_member(res->body, "clock")};
}

class ClassServerTest : public ::testing::Test {
 protected:
  void SetUp() override { write_text_file(board(), golden("win/board-before")); }
  std::filesystem::path board() const { return dir_.path() / "graduor"; }
  TempFolder dir_;
};

}  // namespace morbi::test
