// The database killed while a result is being placed: the session's mark, the journal row and
// the board entry are there together or not at all, whenever the kill comes; a placing that
// was answered is never lost; a placing that was not may be tried again with its session.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <signal.h>

#include "tests/store/store_fixture.h"

namespace morbi::test {
namespace {
using store::PlaceStep;
using store::Placing;

// A store on the database once it takes connections again (after a crash it recovers first).
std::unique_ptr<store::PgStore> reconnect(const std::string& conninfo) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    try {
      return std::make_unique<store::PgStore>(conninfo);
    } catch (const store::StoreError&) {
      if (std::chrono::steady_clock::now() > deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

// What the database holds of one session: its mark, its journal row, its board entry.
struct Traces {
  std::int64_t marked, journaled, entered;
};
Traces traces_of(store::PgStore& s, const std::string& session) {
  auto n = [&](const char* table) {
    return s.connection()
        .exec(std::string("SELECT count(*) FROM ") + table + " WHERE session = $1", {session})
        .integer(0, 0);
  };
  return {n("placed_sessions"), n("results_journal"), n("board_entries")};
}

enum class Kill { Backend, Terminated, WholeServer };

class StoreKill : public StoreTest {};

TEST_F(StoreKill, AKillAtEachStepOfAPlacingLeavesAllOfItOrNone) {
  const struct {
    Kill kill;
    const char* what;
  } kills[] = {{Kill::Backend, "its server process killed (SIGKILL)"},
               {Kill::Terminated, "its connection ended by another (pg_terminate_backend)"},
               {Kill::WholeServer, "the whole server stopped at once"}};
  const PlaceStep steps[] = {PlaceStep::Locked,    PlaceStep::SessionMarked, PlaceStep::Counted,  PlaceStep::Entered,
                             PlaceStep::Journaled, PlaceStep::Notified,      PlaceStep::Committed};
  int n = 0;
  for (const auto& kill : kills)
    for (PlaceStep step : steps) {
      SCOPED_TRACE(std::string(kill.what) + " after step " + std::to_string(static_cast<int>(step)));
      const std::string session = "k" + std::to_string(++n);
      std::unique_ptr<store::PgStore> s = reconnect(conninfo_);
      s->after_step = [&](PlaceStep now) {
        if (now != step) return;
        switch (kill.kill) {
          case Kill::Backend: ::kill(s->connection().server_pid(), SIGKILL); break;
          case Kill::Terminated: {
            store::PgConnection other(conninfo_);
            other.exec("SELECT pg_terminate_backend($1)", {std::to_string(s->connection().server_pid())});
            break;
          }
          case Kill::WholeServer: cluster_->stop_now(); break;
        }
      };
      // 900 enters the board whatever is on it: the entry is part of every placing here.
      bool answered = false;
      try {
        s->place(game(session, "KIL", 900 + static_cast<float>(n)));
        answered = true;
      } catch (const store::StoreError&) {}
      EXPECT_EQ(answered, step == PlaceStep::Committed);
      s.reset();
      if (kill.kill == Kill::WholeServer) {
        ASSERT_TRUE(cluster_->start()) << cluster_->log_tail();
      }
      s = reconnect(conninfo_);
      const Traces t = traces_of(*s, session);
      const std::int64_t all = step == PlaceStep::Committed ? 1 : 0;
      EXPECT_EQ(t.marked, all);
      EXPECT_EQ(t.journaled, all);
      EXPECT_EQ(t.entered, all);
      // Tried again: taken now when the first try was lost, refused when it was not.
      const store::PlaceOutcome again = s->place(game(session, "KIL", 900 + static_cast<float>(n)));
      EXPECT_EQ(again.placing, all ? Placing::SessionTaken : Placing::OnTheBoard);
      EXPECT_EQ(again.place, 1);
    }
}

TEST_F(StoreKill, AServerStoppedAtRandomMomentsLosesNoAnsweredResultAndHalvesNone) {
  { store::PgStore s(conninfo_); }
  std::atomic<bool> done{false};
  std::mutex lock;
  std::set<std::string> answered;  // sessions answered as taken
  int tries = 0;
  std::thread server([&] {
    std::mt19937 pick(7);
    std::unique_ptr<store::PgStore> s;
    int i = 0;
    while (!done) {
      try {
        if (!s) s = std::make_unique<store::PgStore>(conninfo_);
        const std::string session = "r" + std::to_string(++i);
        const store::PlaceOutcome got =
            s->place(game(session, "R" + std::to_string(i % 50), 50.f * static_cast<float>(pick() % 40) - 100.f));
        std::lock_guard<std::mutex> hold(lock);
        ++tries;
        if (got.placing != Placing::SessionTaken) answered.insert(session);
      } catch (const store::StoreError&) {
        s.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  std::mt19937 pick(20270104);
  for (int round = 0; round < 8; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + pick() % 300));
    cluster_->stop_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(pick() % 100));
    ASSERT_TRUE(cluster_->start()) << cluster_->log_tail();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  done = true;
  server.join();
  std::unique_ptr<store::PgStore> s = reconnect(conninfo_);
  ASSERT_GT(answered.size(), 20u) << "too few placings between the kills to tell anything";
  // Every answered placing is there whole.
  for (const std::string& session : answered) {
    const Traces t = traces_of(*s, session);
    ASSERT_EQ(t.marked, 1) << session;
    ASSERT_EQ(t.journaled, 1) << session;
  }
  // Nothing anywhere is half a placing: every mark has its journal row, every journal row on
  // the board its entry and no entry is without its row.
  store::PgConnection& db = s->connection();
  EXPECT_EQ(db.exec("SELECT count(*) FROM placed_sessions p LEFT JOIN results_journal j USING (session) "
                    "WHERE j.id IS NULL")
                .integer(0, 0),
            0);
  EXPECT_EQ(db.exec("SELECT count(*) FROM results_journal j LEFT JOIN board_entries e ON e.id = j.entry "
                    "WHERE j.place IS NOT NULL AND (e.id IS NULL OR e.session <> j.session)")
                .integer(0, 0),
            0);
  EXPECT_EQ(db.exec("SELECT count(*) FROM board_entries e LEFT JOIN results_journal j ON j.entry = e.id "
                    "WHERE e.session IS NOT NULL AND j.id IS NULL")
                .integer(0, 0),
            0);
  // And the board is the one the game's own placing gives for the placings in their order.
  BoardModel model;
  for (const store::JournalRow& row : s->journal(0, 100000))
    EXPECT_EQ(row.place, model.place(row.name, row.winnings)) << row.session;
  EXPECT_EQ(s->export_board(), model.bytes());
}

}  // namespace
}  // namespace morbi::test
