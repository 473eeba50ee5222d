// A class of thirty, as the replay runner plays their key records: some win, some lose, two end
// at exactly 0 and one plays again twice. Every game is a row of the journal with the tests the
// runner's verdicts give, the CSV has a row for each, the projector's counts and bars are the
// runner's tallies, the board is the twenty best by the board's rule; then the teacher's page:
// a wrong secret refused, the exports, a reset.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/class/class_fixture.h"
#include "tests/class/runner_play.h"
#include "tests/class/server_case.h"
#ifdef MORBI_TEST_STORE
#include "store/pg_store.h"
#include "tools/rig/pg_cluster.h"
#endif
#include "wire/json_text.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

const std::string kClock = "09:41:27";

struct Student {
  std::string name;
  std::string record;             // every game of the run, each ending at its last verdict or the menu
  std::vector<std::size_t> ends;  // where each game's record ends in `record`
};

// The board as its file holds it: (name without trailing blanks, points) by place.
std::vector<std::pair<std::string, double>> board_rows(const std::string& file) {
  std::vector<std::pair<std::string, double>> rows;
  std::istringstream lines(file);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t comma = line.rfind(',');
    std::string name = line.substr(1, comma - 2);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    rows.emplace_back(name, std::stod(line.substr(comma + 1)));
  }
  return rows;
}

std::string post_secret(httplib::Client& c, const char* path, const std::string& secret, int& status) {
  const auto res = c.Post(path, "{\"secret\":\"" + secret + "\"}", "application/json");
  status = res ? res->status : -1;
  return res ? res->body : "";
}

// The class: every student's plan and record, and the runner's verdicts of every game.
struct ThirtyClass {
  std::vector<Student> students;
  std::vector<std::vector<Plan>> plans;
  std::vector<std::vector<RunnerVerdict>> expected_games;  // game by game, in the order posted
  std::vector<std::string> expected_names;
};

void make_class(const std::string& before, ThirtyClass& k) {
  // The plans: answers by the bits of a number, stakes of their own; two that end at 0 (a test
  // won and one lost of the same stake, twice) whatever the truths are.
  std::vector<Student>& students = k.students;
  std::vector<std::vector<Plan>>& plans = k.plans;
  for (int i = 0; i < 30; ++i) {
    Student s;
    s.name = std::string("Alu") + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26);
    Plan plan;
    for (int t = 0; t < 4; ++t) {
      const int bits = (i * 7 + 3 * t + 1) % 4;
      plan.sides[t] = {bits & 1, (bits >> 1) & 1};
      plan.stakes[t] = 100 + 250 * i + 500 * t;  // within the game's 10000
    }
    plans.push_back({plan});
    students.push_back(s);
  }
  // Exactly 0: the first two tests and the last two with the same stake, and answers the
  // runner's truths make one right and one wrong in each pair.
  const RunnerPlay probe = runner_play(first_keys("Probe") + game_keys(plans[3][0]), before);
  ASSERT_EQ(probe.verdicts.size(), 4u);
  for (int i : {1, 2}) {
    Plan& plan = plans[static_cast<std::size_t>(i)][0];
    for (int t = 0; t < 4; ++t) {
      const std::string& truths = probe.verdicts[static_cast<std::size_t>(t)].truths;  // "0,1"
      const std::array<int, 2> right{truths[0] - '0', truths[2] - '0'};
      plan.sides[t] = t % 2 == 0 ? right : std::array<int, 2>{1 - right[0], right[1]};
      plan.stakes[t] = t < 2 ? 4000 + 10 * i : 7;
    }
  }
  // The first plays again twice: three games, each of the run's own truths.
  plans[0].push_back(plans[5][0]);
  plans[0].push_back(plans[6][0]);

  for (std::size_t i = 0; i < students.size(); ++i) {
    Student& s = students[i];
    s.record = first_keys(s.name);
    for (std::size_t g = 0; g < plans[i].size(); ++g) {
      if (g > 0) {
        s.record += to_the_menu(s.record, before) + " S <Enter> ";
      }
      s.record += game_keys(plans[i][g]);
      s.ends.push_back(s.record.size());
    }
  }

  // The runner's verdicts of every game, an independent replay of each record.
  std::vector<std::future<RunnerPlay>> plays;
  for (const Student& s : students)
    plays.push_back(std::async(std::launch::async, [&s, &before] { return runner_play(s.record, before); }));
  std::vector<std::vector<RunnerVerdict>>& expected_games = k.expected_games;
  std::vector<std::string>& expected_names = k.expected_names;
  for (std::size_t i = 0; i < students.size(); ++i) {
    const RunnerPlay play = plays[i].get();
    ASSERT_EQ(play.verdicts.size(), 4 * plans[i].size()) << students[i].name;
    for (std::size_t g = 0; g < plans[i].size(); ++g) {
      expected_games.emplace_back(play.verdicts.begin() + static_cast<std::ptrdiff_t>(4 * g),
                                  play.verdicts.begin() + static_cast<std::ptrdiff_t>(4 * g + 4));
      expected_names.push_back(students[i].name);
    }
  }
  ASSERT_EQ(expected_games.size(), 32u);
  // The first plays three games: the second and third students' are the fourth and the fifth.
  EXPECT_EQ(expected_games[3].back().winnings, 0.0);
  EXPECT_EQ(expected_games[4].back().winnings, 0.0);
  // The class has winners and losers, or the test shows nothing.
  const auto result = [](const std::vector<RunnerVerdict>& g) { return g.back().winnings; };
  ASSERT_TRUE(std::any_of(expected_games.begin(), expected_games.end(), [&](auto& g) { return result(g) > 0; }));
  ASSERT_TRUE(std::any_of(expected_games.begin(), expected_games.end(), [&](auto& g) { return result(g) < 0; }));
}

// What the class left: the board and the journal's CSV before the teacher's reset.
struct Played {
  std::string board;
  std::string csv;
};

// The class plays on `run`, whose board `board_now` reads as its file.
void play_class(ClassServerRun& run, const ThirtyClass& k, const std::string& before,
                const std::function<std::string()>& board_now, Played& played) {
  const std::vector<Student>& students = k.students;
  const std::vector<std::vector<Plan>>& plans = k.plans;
  const std::vector<std::vector<RunnerVerdict>>& expected_games = k.expected_games;
  const std::vector<std::string>& expected_names = k.expected_names;
  httplib::Client c = run.client();

  // Every student joins and plays; the one who plays again asks for each next game.
  std::vector<std::vector<std::string>> sessions(students.size());
  for (std::size_t i = 0; i < students.size(); ++i) {
    sessions[i].push_back(start_game(c).session);
    for (std::size_t g = 1; g < plans[i].size(); ++g) {
      const auto res = c.Post("/api/start", "{\"after\":\"" + sessions[i].back() + "\"}", "application/json");
      ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
      EXPECT_EQ(member(res->body, "game"), std::to_string(g + 1));
      sessions[i].push_back(string_member(res->body, "session"));
    }
  }
  run.advance(kAGamesTime);
  std::vector<std::pair<std::string, double>> model = board_rows(before);
  for (std::size_t i = 0; i < students.size(); ++i)
    for (std::size_t g = 0; g < plans[i].size(); ++g) {
      const std::string keys = students[i].record.substr(0, students[i].ends[g]);
      const std::string body = "{\"session\":" + classroom::json_string(sessions[i][g]) +
                               ",\"keys\":" + classroom::json_string(keys) +
                               ",\"board\":" + classroom::json_string(before) + "}";
      const auto res = c.Post("/api/result", body, "application/json");
      ASSERT_TRUE(res);
      ASSERT_EQ(res->status, 200) << students[i].name << " game " << g + 1 << ": " << res->body;
      EXPECT_EQ(string_member(res->body, "name"), students[i].name);
      // The board's rule, by hand: a result of 0 or more goes below every entry with at least
      // as many points, when that is within the twenty.
      const double points = std::stod(member(res->body, "points"));
      std::size_t place = 0;
      while (place < model.size() && model[place].second >= points) ++place;
      const bool enters = points >= 0 && place < 20;
      if (enters) {
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(place), {students[i].name, points});
        model.resize(20);
      }
      EXPECT_EQ(member(res->body, "placed"), enters ? "true" : "false") << students[i].name << ": " << res->body;
      if (enters) {
        EXPECT_EQ(member(res->body, "place"), std::to_string(place + 1));
      }
    }
  EXPECT_EQ(board_rows(board_now()), model);

  // The journal's CSV: a row a game, with the runner's answers, truths, stakes and winnings.
  int status = 0;
  const std::string csv = post_secret(c, "/api/teacher/journal", run.config().secret, status);
  ASSERT_EQ(status, 200);
  played.csv = csv;
  played.board = board_now();
  std::vector<std::vector<std::string>> rows;
  for (std::size_t from = 3, end; (end = csv.find("\r\n", from)) != std::string::npos; from = end + 2) {
    std::vector<std::string> cells;
    const std::string line = csv.substr(from, end - from);
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t close = line.find('"', at + 1);
      cells.push_back(line.substr(at + 1, close - at - 1));
      at = close + 2;
    }
    rows.push_back(cells);
  }
  ASSERT_EQ(rows.size(), 1 + expected_games.size());
  const auto side_words = [](int t, const std::string& codes) {
    const auto word = [](std::string_view kind, char c) {
      return kind.starts_with("position") ? (c == '0' ? "left" : "right") : (c == '0' ? "minus" : "plus");
    };
    return std::string(word(kTestKinds[t][0], codes[0])) + " " + word(kTestKinds[t][1], codes[2]);
  };
  std::array<std::size_t, 4> right{}, wrong{};
  const std::map<std::string, std::size_t> kind_index = {
      {"position S1", 0}, {"position S2", 1}, {"velocity S1", 2}, {"velocity S2", 3}};
  for (std::size_t n = 0; n < expected_games.size(); ++n) {
    const std::vector<std::string>& cells = rows[n + 1];
    ASSERT_EQ(cells.size(), rows[0].size());
    EXPECT_EQ(cells[1], expected_names[n]);
    EXPECT_EQ(cells[3], kClock);
    for (std::size_t t = 0; t < 4; ++t) {
      const RunnerVerdict& v = expected_games[n][t];
      const std::size_t at = 4 + 7 * t;
      EXPECT_EQ(cells[at], kTestKinds[t][0]);
      EXPECT_EQ(cells[at + 1], kTestKinds[t][1]);
      EXPECT_EQ(cells[at + 2], side_words(static_cast<int>(t), v.answers)) << "game " << n << " test " << t + 1;
      EXPECT_EQ(cells[at + 3], side_words(static_cast<int>(t), v.truths)) << "game " << n << " test " << t + 1;
      EXPECT_EQ(cells[at + 4], v.answers == v.truths ? "yes" : "no");
      EXPECT_EQ(std::stod(cells[at + 5]), v.stake);
      EXPECT_EQ(std::stod(cells[at + 6]), v.winnings);
      for (int q = 0; q < 2; ++q) {
        const std::size_t kind = kind_index.at(kTestKinds[t][q]);
        ++(v.answers[2 * static_cast<std::size_t>(q)] == v.truths[2 * static_cast<std::size_t>(q)] ? right
                                                                                                   : wrong)[kind];
      }
    }
    EXPECT_EQ(std::stod(cells[32]), expected_games[n].back().winnings);
  }
  EXPECT_EQ(rows[1][2], "1");
  EXPECT_EQ(rows[3][2], "3") << "the third game of the run that played again";

  // The projector: the counts and the bars are the runner's, the board the file's.
  const auto board_res = c.Get("/api/board");
  ASSERT_TRUE(board_res);
  const std::string& info = board_res->body;
  EXPECT_NE(info.find("\"joined\":30,\"playing\":0,\"finished\":32"), std::string::npos) << info;
  const char* const codes[] = {"p1", "p2", "v1", "v2"};
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_NE(info.find("{\"kind\":\"" + std::string(codes[k]) + "\",\"right\":" + std::to_string(right[k]) +
                        ",\"wrong\":" + std::to_string(wrong[k]) + "}"),
              std::string::npos)
        << codes[k] << ": " << info;
  EXPECT_EQ(string_member(info, "file"), board_now());

  // The teacher's page: a wrong secret refused, the board exported as its file, a reset.
  post_secret(c, "/api/teacher", "not-the-secret", status);
  EXPECT_EQ(status, 403);
  const std::string teacher = post_secret(c, "/api/teacher", run.config().secret, status);
  ASSERT_EQ(status, 200);
  EXPECT_NE(teacher.find("{\"name\":\"AluAA\",\"games\":3,"), std::string::npos) << teacher;
  EXPECT_EQ(post_secret(c, "/api/teacher/board", run.config().secret, status), board_now());
  post_secret(c, "/api/reset", run.config().secret, status);
  EXPECT_EQ(status, 200);
  // The reset board is the golden losing game's, reset from its closing menu.
  EXPECT_EQ(board_now(), golden("lose/board-after"));
  const auto after = c.Get("/api/board");
  ASSERT_TRUE(after);
  EXPECT_NE(after->body.find("\"finished\":0"), std::string::npos) << after->body;
  EXPECT_NE(after->body.find("\"newest\":[]"), std::string::npos) << after->body;
  // The journal keeps every game.
  const std::string csv_after = post_secret(c, "/api/teacher/journal", run.config().secret, status);
  EXPECT_EQ(std::count(csv_after.begin(), csv_after.end(), '\n'), 33);
}

void class_server(classroom::ServerConfig& c) {
  c.fixed_clock = kClock;
  c.limits.per_address_per_minute = 0;
}

TEST_F(ClassServerTest, AClassOfThirtyIsEveryGameARow) {
  const std::string before = read_text(board());
  ThirtyClass k;
  make_class(before, k);
  ASSERT_FALSE(HasFatalFailure());
  ClassServerRun run(board(), class_server);
  Played played;
  play_class(
      run, k, before, [&] { return read_text(board()); }, played);
}

#ifdef MORBI_TEST_STORE
// The journal's CSV without the columns that differ from one play of the class to another:
// when each result came (the first) and its game's random id (the last).
std::string without_times_and_sessions(const std::string& csv) {
  std::string out;
  for (std::size_t from = 0, end; (end = csv.find("\r\n", from)) != std::string::npos; from = end + 2) {
    const std::string line = csv.substr(from, end - from);
    out += line.substr(line.find("\",\"") + 2, line.rfind(",\"") - line.find("\",\"") - 2) + "\n";
  }
  return out;
}

#endif

TEST_F(ClassServerTest, AClassOfThirtyPlaysTheSameThroughTheDatabase) {
#ifndef MORBI_TEST_STORE
  GTEST_SKIP() << "built without PostgreSQL (libpq-dev)";
#else
  PgCluster cluster;
  if (!cluster.skip_reason().empty()) GTEST_SKIP() << cluster.skip_reason();
  ASSERT_EQ(cluster.failure(), "");
  const std::string conninfo = cluster.fresh_database("thirty");
  const std::string before = read_text(board());
  ThirtyClass k;
  make_class(before, k);
  ASSERT_FALSE(HasFatalFailure());

  Played through_files;
  {
    ClassServerRun run(board(), class_server);
    play_class(
        run, k, before, [&] { return read_text(board()); }, through_files);
  }
  ASSERT_FALSE(HasFatalFailure());

  // The same class on a laptop's board moved into the database: its key and secret in a
  // folder of their own, the board file it began on imported.
  TempFolder shared;
  write_text_file(shared.path() / "graduor-before", before);
  store::PgStore reader(conninfo);
  Played through_database;
  {
    ClassServerRun run(shared.path() / "graduor", [&](classroom::ServerConfig& c) {
      class_server(c);
      c.store = conninfo;
      c.key_file = shared.path() / "class-key";
      c.import_board = shared.path() / "graduor-before";
    });
    EXPECT_FALSE(std::filesystem::exists(shared.path() / "graduor")) << "a board file beside a database's class";
    play_class(
        run, k, before, [&] { return reader.export_board(); }, through_database);
  }
  ASSERT_FALSE(HasFatalFailure());

  EXPECT_EQ(through_database.board, through_files.board);
  EXPECT_EQ(without_times_and_sessions(through_database.csv), without_times_and_sessions(through_files.csv));
  // Both are whole: thirty-two games, and the board's twenty lines.
  EXPECT_EQ(std::count(through_files.csv.begin(), through_files.csv.end(), '\n'), 33);
  EXPECT_EQ(std::count(through_files.board.begin(), through_files.board.end(), '\n'), 20);
  // The board as the laptop had it, its journal and the reset after it are epochs of their own.
  EXPECT_EQ(reader.connection().exec("SELECT count(*) FROM board_epochs").integer(0, 0), 3);
  EXPECT_EQ(reader.connection().exec("SELECT string_agg(how, ' ' ORDER BY epoch) FROM board_epochs").text(0, 0),
            "start import reset");
#endif
}

}  // namespace
}  // namespace morbi::test
