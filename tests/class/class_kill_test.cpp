// The class server killed (SIGKILL) at random moments while results arrive: afterwards the board
// is always one whole board, and every result the server answered as placed is on it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "class/sessions.h"
#include "ranking/board_merge.h"
#include "tests/class/class_fixture.h"

extern char** environ;

namespace morbi::test {
namespace {
namespace fs = std::filesystem;

constexpr int kRounds = 100;  // MORBI_CLASS_KILL_ROUNDS overrides (debugging)
constexpr int kResultsPerRound =
    12;  // about 100 ms of posts; fewer than the board's empty places: no answered result falls off

// A name of letters only, different for each number.
std::string student_name(int n) {
  std::string name = "K";
  do {
    name += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0);
  return name;
}

pid_t start_server(const fs::path& board, int port) {
  const std::string program = std::string(MORBI_BIN_DIR) + "/morbilantesca-class";
  const std::string port_text = std::to_string(port);
  const std::string board_text = board.string();
  std::vector<std::string> args = {program,    "--bind",  "127.0.0.1", "--port",        port_text, "--board",
                                   board_text, "--clock", "09:41:27",  "--per-address", "0"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// A game begun an hour ago at the golden clock, signed by the server's own key as it keeps it
// beside the board: its result is taken at once, as if its player had played the game's time.
std::string game_begun_an_hour_ago(const fs::path& board) {
  const std::string hex = read_text(classroom::Sessions::key_file(board)).substr(0, 64);
  classroom::SessionKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  classroom::Session game;
  game.id = classroom::random_hex(16);
  game.clock = "09:41:27";
  game.started = static_cast<std::int64_t>(std::time(nullptr)) - 3600;
  game.expires = game.started + 4 * 3600;
  return classroom::session_token(key, game);
}

// A port no one listens on now: bound to port 0, read, closed.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  ::close(fd);
  return ntohs(at.sin_port);
}

TEST(ClassKill, EveryAnsweredResultIsOnTheBoardAfterAKill) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  std::mt19937 random(20261225);
  const std::string keys = golden("win/keys");
  int answered_total = 0;
  int minimum_answered = 0;
  int name_number = 0;
  const int rounds =
      std::getenv("MORBI_CLASS_KILL_ROUNDS") ? std::atoi(std::getenv("MORBI_CLASS_KILL_ROUNDS")) : kRounds;
  for (int round = 0; round < rounds; ++round) {
    const auto round_began = std::chrono::steady_clock::now();
    write_text_file(board, golden("win/board-before"));
    const int port = free_port();
    const pid_t pid = start_server(board, port);
    ASSERT_GT(pid, 0);
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(0, 200000);
    c.set_read_timeout(5, 0);
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
      up = static_cast<bool>(c.Get("/api/board"));
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << "round " << round << ": the server did not start";
    if (std::getenv("MORBI_CLASS_KILL_ROUNDS"))
      std::cout << "up after "
                << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - round_began)
                       .count()
                << " ms\n";

    // The kill comes after a random number of answered results and a random moment more, so it
    // falls among the posts however fast the machine replays.
    const int kill_after_answers = std::uniform_int_distribution<int>(0, kResultsPerRound - 1)(random);
    const auto kill_after = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random));
    std::atomic<int> answers{0};
    std::thread killer([pid, kill_after, kill_after_answers, &answers] {
      while (answers.load() < kill_after_answers) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(kill_after);
      ::kill(pid, SIGKILL);
    });
    std::vector<std::string> answered;
    for (int i = 0; i < kResultsPerRound; ++i) {
      const std::string name = student_name(name_number++);
      std::string record = keys;
      const std::string typed = "Giò <Backspace> <Backspace> Ada";
      record.replace(record.find(typed), typed.size(), name);
      const auto res = c.Post("/api/result", result_body(game_begun_an_hour_ago(board), record), "application/json");
      if (!res) break;
      ASSERT_EQ(res->status, 200) << res->body;
      answered.push_back(name);
      ++answers;
    }
    // The server died before the round's last results, or they were all sent: the killer ends.
    answers = kResultsPerRound;
    killer.join();
    minimum_answered += kill_after_answers;
    int status = 0;
    ::waitpid(pid, &status, 0);

    const std::string on_disk = read_text(board);
    Leaderboard read;
    const FileDamage damage = read_leaderboard(on_disk, read);
    ASSERT_FALSE(damage.damaged()) << "round " << round
                                   << ": the board is not whole after the kill: " << describe(damage);
    for (const std::string& name : answered)
      EXPECT_NE(on_disk.find("\"" + name + "\",19501.5"), std::string::npos)
          << "round " << round << ": " << name << " was answered as placed and is not on the board:\n"
          << on_disk;
    if (std::getenv("MORBI_CLASS_KILL_ROUNDS"))
      std::cout << "round " << round << ": " << answered.size() << " answered, "
                << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - round_began)
                       .count()
                << " ms\n";
    answered_total += static_cast<int>(answered.size());
  }
  EXPECT_GE(answered_total, minimum_answered) << "the kills came before the results they waited for";
  std::cout << answered_total << " answered results over " << rounds << " kills\n";
}

}  // namespace
}  // namespace morbi::test
