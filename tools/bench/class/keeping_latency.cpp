// A benchmark, not a test: what placing one replayed result costs the class server in each of
// its keepings, one result after another — the files beside the board (the board merged and
// written, the journal's line, the record of placed games, each synced) and the database (one
// transaction, and the board read back for the answer). It prints the figures for
// docs/performance.md.
//
//   morbilantesca-keeping-latency [--results 500] [--store CONNECTION]
//
// Without --store it starts a PostgreSQL of its own in a temporary folder, fsync on.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "class/board_keeping.h"
#include "class/sessions.h"
#include "tools/rig/pg_cluster.h"

namespace {
using Clock = std::chrono::steady_clock;
namespace room = morbi::classroom;

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// A student's game of four tests; `n` names it and its session.
std::pair<morbi::LeaderboardEntry, room::JournalRow> student_game(int n, std::mt19937& pick) {
  room::JournalRow row;
  row.time = 1'800'000'000 + n;
  row.session = room::random_hex(16);
  row.name = "S" + std::to_string(n);
  row.clock = "09:41:27";
  float winnings = 1000;
  for (int t = 0; t < 4; ++t) {
    morbi::TestRecord test;
    test.test = t + 1;
    test.asked = {static_cast<morbi::QuestionKind>(pick() % 4), static_cast<morbi::QuestionKind>(pick() % 4)};
    test.answers = {static_cast<int>(pick() % 2), static_cast<int>(pick() % 2)};
    test.truths = {static_cast<int>(pick() % 2), static_cast<int>(pick() % 2)};
    test.right = test.answers == test.truths;
    test.stake = static_cast<float>(1 + pick() % 1000);
    winnings += test.right ? test.stake : -test.stake;
    test.winnings = winnings;
    row.tests.push_back(test);
  }
  row.winnings = winnings;
  return {{row.name, winnings}, row};
}

// Places `results` games one after another; the milliseconds each took.
std::vector<double> place_all(room::BoardKeeping& keeping, room::Sessions& sessions, int results) {
  std::mt19937 pick(7);
  std::vector<double> took;
  for (int n = 0; n < results; ++n) {
    auto [result, row] = student_game(n, pick);
    room::Session session;
    session.id = row.session;
    session.expires = row.time + 3600;
    const auto begun = Clock::now();
    const room::Placing placing = keeping.place(result, row);
    const std::string unrecorded = sessions.finish(session, true, row.time);
    took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
    if (placing.outcome == room::Placing::Outcome::NotWritten || !placing.unjournaled.empty() || !unrecorded.empty()) {
      std::fprintf(stderr, "a placing failed: %s%s%s\n", placing.failure.c_str(), placing.unjournaled.c_str(),
                   unrecorded.c_str());
      std::exit(1);
    }
  }
  return took;
}

void report(const char* what, const std::vector<double>& took) {
  std::printf("%-10s %5zu placed  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, took.size(),
              percentile(took, 0.5), percentile(took, 0.99), *std::max_element(took.begin(), took.end()));
}

}  // namespace

int main(int argc, char** argv) {
  int results = 500;
  std::string store;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--results") == 0) results = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--store") == 0) store = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: morbilantesca-keeping-latency [--results N] [--store CONNECTION]\n");
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: morbilantesca-keeping-latency [--results N] [--store CONNECTION]\n");
    return 2;
  }

  // The files: a board in a private folder of its own.
  char folder_name[] = "/tmp/morbi-keeping-XXXXXX";
  if (!::mkdtemp(folder_name)) return 1;
  const std::filesystem::path board = std::filesystem::path(folder_name) / "graduor";
  {
    auto files = room::file_keeping(board, std::size_t{256} << 20, true);
    room::Sessions sessions(board, {});
    if (const std::string failed = files->open(); !failed.empty())
      return std::fprintf(stderr, "%s\n", failed.c_str()), 1;
    if (const std::string failed = sessions.load(0); !failed.empty())
      return std::fprintf(stderr, "%s\n", failed.c_str()), 1;
    report("files", place_all(*files, sessions, results));
  }
  std::filesystem::remove_all(folder_name);

  std::unique_ptr<morbi::test::PgCluster> cluster;
  if (store.empty()) {
    cluster = std::make_unique<morbi::test::PgCluster>(true);
    if (!cluster->skip_reason().empty()) return std::fprintf(stderr, "%s\n", cluster->skip_reason().c_str()), 77;
    if (!cluster->failure().empty()) return std::fprintf(stderr, "%s\n", cluster->failure().c_str()), 1;
    store = cluster->fresh_database("latency");
  }
  auto database = room::database_keeping(store);
  room::Sessions sessions(std::nullopt, {});
  if (const std::string failed = database->open(); !failed.empty())
    return std::fprintf(stderr, "%s\n", failed.c_str()), 1;
  report("database", place_all(*database, sessions, results));
  return 0;
}
