// A test's own PostgreSQL and a store on a fresh database of it; the game's own placing as
// the model the store's board must agree with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ranking/board.h"
#include "ranking/board_merge.h"
#include "ranking/leaderboard.h"
#include "store/pg_store.h"
#include "tools/rig/pg_cluster.h"

namespace morbi::test {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cluster_ = std::make_unique<PgCluster>();
    if (!cluster_->skip_reason().empty()) GTEST_SKIP() << cluster_->skip_reason();
    ASSERT_EQ(cluster_->failure(), "");
    conninfo_ = cluster_->fresh_database("class");
  }
  void TearDown() override { cluster_.reset(); }
  std::unique_ptr<PgCluster> cluster_;
  std::string conninfo_;
};

/// The board as the game itself keeps it: twenty empty places, each result placed by the
/// game's own place_score.
struct BoardModel {
  LeaderboardState leaderboard;
  BoardModel() { reset_entries(leaderboard.records); }
  explicit BoardModel(const std::string& file) { read_leaderboard(file, leaderboard.records); }
  std::optional<int> place(const std::string& name, float points) { return place_score(leaderboard, name, points); }
  std::string bytes() const { return leaderboard_bytes(leaderboard.records); }
};

/// A game of one test with these winnings, in its own session.
inline store::GameRecord game(const std::string& session, const std::string& name, float winnings) {
  store::GameRecord g;
  g.session = session;
  g.name = name;
  g.winnings = winnings;
  g.clock = 1234;
  g.tests = {{{"position_s1", "velocity_s2"}, {1, 0}, {1, 1}, 100, winnings}};
  return g;
}

inline void expect_same_board(const Leaderboard& got, const Leaderboard& want) {
  for (std::size_t i = 0; i < kLeaderboardPlaces; ++i) {
    SCOPED_TRACE("place " + std::to_string(i + 1));
    EXPECT_EQ(got.entries[i].name, want.entries[i].name);
    EXPECT_EQ(got.entries[i].points, want.entries[i].points);
  }
}

}  // namespace morbi::test
