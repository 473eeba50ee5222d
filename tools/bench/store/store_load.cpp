// A benchmark, not a test: a large class's results placed through the PostgreSQL store in
// compressed time, by several servers at once, and what it cost. It prints the figures for
// docs/performance.md.
//
//   morbilantesca-store-load [--results 20000] [--servers 8] [--rate 0] [--fsync on|off]
//                            [--resets 0] [--store CONNECTION]
//
// Without --store it starts a PostgreSQL of its own in a temporary folder (as the tests do),
// with fsync on unless told otherwise. --rate N spaces the results N a second (0: as fast as
// the servers take them); each server is one connection placing one result after another.
// --resets N resets the board N times, evenly through the run, as a teacher would.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/pg_store.h"
#include "store/store_target.h"
#include "tools/rig/pg_cluster.h"

namespace {
using Clock = std::chrono::steady_clock;
using morbi::store::GameRecord;

// Works on a copy of the samples, so the caller's order is kept. The rank is rounded to the
// nearest index without interpolation: for 200 values, p = 0.99 gives 0.99 * 199 + 0.5 = 197.51,
// so index 197, and p = 1 gives the maximum. An empty list returns 0 before size() - 1 could wrap
// around.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// A class's game: four tests with their questions, the winnings spread as a class's are.
GameRecord student_game(int n, std::mt19937& pick) {
  static const char* kinds[] = {"position_s1", "position_s2", "velocity_s1", "velocity_s2"};
  GameRecord game;
  // Each n is handed out once in a run, so sessions don't repeat within it; names do, as game
  // 100000 is "S0" again.
  game.session = "load-" + std::to_string(n);
  game.name = "S" + std::to_string(n % 100000);
  game.clock = pick();
  // The running total starts at 1000 and moves by a stake of 1 to 1000 in each test, so a game
  // ends between -3000 and 5000.
  float winnings = 1000;
  for (int t = 0; t < 4; ++t) {
    morbi::store::TestRecord test;
    test.kinds = {kinds[pick() % 4], kinds[pick() % 4]};
    test.answers = {static_cast<int>(pick() % 2), static_cast<int>(pick() % 2)};
    test.truths = {static_cast<int>(pick() % 2), static_cast<int>(pick() % 2)};
    test.stake = static_cast<float>(1 + pick() % 1000);
    // A test is won only when both answers match their truths. From 1000, losing a stake of 300
    // leaves 700, and that total is stored with the test.
    winnings += test.answers == test.truths ? test.stake : -test.stake;
    test.winnings = winnings;
    game.tests.push_back(test);
  }
  game.winnings = winnings;
  return game;
}

// Returns the exit status, so main can print the help and leave in one statement.
int usage() {
  std::fprintf(stderr,
               "usage: morbilantesca-store-load [--results N] [--servers N] [--rate N] [--fsync on|off] "
               "[--resets N] [--store CONNECTION]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int results = 20000, servers = 8, resets = 0;
  double rate = 0;
  bool fsync = true;
  std::string store_argument;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Options come in pairs, so one without a value is refused before its name is looked at.
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (option == "--results") {
      results = std::atoi(value.c_str());
    } else if (option == "--servers") {
      servers = std::atoi(value.c_str());
    } else if (option == "--resets") {
      resets = std::atoi(value.c_str());
    } else if (option == "--rate") {
      rate = std::atof(value.c_str());
    } else if (option == "--fsync") {
      fsync = value != "off";
    } else if (option == "--store") {
      store_argument = value;
    } else {
      return usage();
    }
  }
  // atoi gives 0 for text that is no number, so such a value for --results or --servers is refused
  // here, while for --resets or --rate the 0 means none or unpaced.
  if (results < 1 || results > 10000000 || servers < 1 || servers > 64 || rate < 0 || resets < 0 || resets > 1000)
    return usage();

  // Declared outside the branch so that the cluster object outlives the connections made in the
  // try block below.
  std::unique_ptr<morbi::test::PgCluster> cluster;
  std::string conninfo;
  if (store_argument.empty()) {
    cluster = std::make_unique<morbi::test::PgCluster>(fsync);
    if (!cluster->skip_reason().empty()) {
      std::fprintf(stderr, "store-load: %s\n", cluster->skip_reason().c_str());
      // 77 keeps a skipped run apart from a failed one, which returns 1.
      return 77;
    }
    if (!cluster->failure().empty()) {
      std::fprintf(stderr, "store-load: %s\n", cluster->failure().c_str());
      return 1;
    }
    conninfo = cluster->fresh_database("load");
  } else {
    const morbi::store::StoreTarget target = morbi::store::store_target(store_argument);
    if (!target.ok()) {
      std::fprintf(stderr, "store-load: %s\n", target.error.c_str());
      return 2;
    }
    conninfo = target.conninfo;
  }

  try {
    morbi::store::PgStore setup(conninfo);
    const int epoch = setup.reset();  // the load's own epoch: the board before it is kept
    std::atomic<int> next{0}, failed{0}, on_board{0};
    std::mutex lock;
    std::vector<double> service_ms, due_ms;
    service_ms.reserve(static_cast<std::size_t>(results));
    due_ms.reserve(static_cast<std::size_t>(results));
    // Taken before the threads start, so the time they need to connect counts in the total, and
    // paced due times are measured from here too.
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int s = 0; s < servers; ++s)
      threads.emplace_back([&, s] {
        morbi::store::PgStore store(conninfo);
        // Each server has its own seed (1, 7920, 15839 and so on), so the servers draw different
        // sequences.
        std::mt19937 pick(static_cast<unsigned>(s) * 7919u + 1);
        std::vector<double> mine_service, mine_due;
        // The shared counter gives each result to exactly one server. Every server takes one
        // number past the end before it stops, so next ends at results + servers.
        for (int n = next++; n < results; n = next++) {
          const GameRecord game = student_game(n, pick);
          // At 100 a second, result 250 is due 2.5 s after the start. When all servers are busy it
          // is picked up late, and sleep_until returns at once for a time already past.
          const Clock::time_point due =
              rate > 0 ? start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate))
                       : Clock::now();
          std::this_thread::sleep_until(due);
          const Clock::time_point asked = Clock::now();
          try {
            if (store.place(game).place) ++on_board;
          } catch (const morbi::store::StoreError& e) {
            // Only the first failure is printed; the rest are counted and the server goes on with
            // its next result.
            if (failed++ == 0) std::fprintf(stderr, "store-load: %s\n", e.what());
          }
          const Clock::time_point answered = Clock::now();
          // Failed placings are timed as well. For a result due at 2.5 s, asked at 2.9 s and
          // answered at 2.904 s, this records 4 ms and the line below 404 ms, which includes the
          // wait for a free server.
          mine_service.push_back(std::chrono::duration<double, std::milli>(answered - asked).count());
          mine_due.push_back(std::chrono::duration<double, std::milli>(answered - due).count());
        }
        // Samples are merged once per server, after its last result, so the lock never adds to a
        // measured time.
        std::lock_guard<std::mutex> hold(lock);
        service_ms.insert(service_ms.end(), mine_service.begin(), mine_service.end());
        due_ms.insert(due_ms.end(), mine_due.begin(), mine_due.end());
      });
    // Needs no lock: only the reset thread writes it, and main reads it after the join.
    std::vector<double> reset_ms;
    if (resets > 0)
      threads.emplace_back([&] {
        morbi::store::PgStore teacher(conninfo);
        for (int r = 1; r <= resets; ++r) {
          // Spaces the resets by results taken, not by time: 20000 results and 3 resets give 5000,
          // 10000 and 15000. The product is long long because 1000 * 10000000 overflows an int.
          // The wait ends even when placings fail, since next still advances.
          while (next < static_cast<long long>(r) * results / (resets + 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          const Clock::time_point asked = Clock::now();
          try {
            teacher.reset();
          } catch (const morbi::store::StoreError& e) {
            std::fprintf(stderr, "store-load: a reset failed: %s\n", e.what());
            ++failed;
          }
          reset_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        }
      });
    // The sample lists and counters are read only after this join, when no thread writes them any
    // more.
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The board query and the export, as a projector page's refresh asks them.
    std::vector<double> board_ms;
    // Runs after the load has finished, so these times show exports without this run's placings
    // competing.
    for (int i = 0; i < 200; ++i) {
      const Clock::time_point asked = Clock::now();
      setup.export_board();
      board_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    }
    morbi::store::PgConnection& db = setup.connection();
    const long long size = db.exec("SELECT pg_database_size(current_database())").integer(0, 0);
    const long long journal = db.exec("SELECT pg_total_relation_size('results_journal')").integer(0, 0);
    // Counts from the run's first epoch upward, so rows entered after the resets during the run
    // are included.
    const long long entries =
        db.exec("SELECT count(*) FROM board_entries WHERE epoch >= $1", {std::to_string(epoch)}).integer(0, 0);
    std::printf("results placed      %d by %d servers in %.2f s (%s), %d failed\n", results - failed.load(), servers,
                seconds, rate > 0 ? ("paced at " + std::to_string(static_cast<int>(rate)) + "/s").c_str() : "unpaced",
                failed.load());
    std::printf("placed per second   %.0f\n", (results - failed.load()) / seconds);
    std::printf("placing, ms         median %.2f  p99 %.2f  max %.2f (from the call)\n", percentile(service_ms, .5),
                percentile(service_ms, .99), percentile(service_ms, 1));
    std::printf("placing, ms         median %.2f  p99 %.2f (from when it was due)\n", percentile(due_ms, .5),
                percentile(due_ms, .99));
    if (resets > 0)
      std::printf("resets              %d, median %.2f ms, max %.2f ms\n", resets, percentile(reset_ms, .5),
                  percentile(reset_ms, 1));
    std::printf("entered the board   %d times; rows on the run's epochs %lld\n", on_board.load(), entries);
    std::printf("board export, ms    median %.2f  p99 %.2f\n", percentile(board_ms, .5), percentile(board_ms, .99));
    std::printf("database size       %.1f MiB (the journal %.1f MiB, %.0f bytes a game)\n", size / 1048576.0,
                journal / 1048576.0, static_cast<double>(journal) / results);
    // --fsync reaches only a cluster started here; with --store the server's own setting holds.
    std::printf("fsync               %s\n", store_argument.empty() ? (fsync ? "on" : "off") : "as the server has it");
    // The figures are printed even when something failed; the exit status tells the caller.
    return failed.load() == 0 ? 0 : 1;
  } catch (const morbi::store::StoreError& e) {
    std::fprintf(stderr, "store-load: %s\n", e.what());
    return 1;
  }
}
