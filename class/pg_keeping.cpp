// The class kept in PostgreSQL: every server that shares the database places on one board, each
// game in one transaction that marks its session, journals it and enters it; a listener of
// its own hears every server's placings and resets and keeps this server's counts with them.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_set>

#include "class/board_json.h"
#include "class/board_keeping.h"
#include "store/board_news.h"
#include "store/pg_store.h"
#include "store/store_target.h"

namespace morbi::classroom {
namespace {

using namespace std::chrono_literals;

// Connections placing at once: a placing holds one for a few milliseconds.
constexpr std::size_t kMostConnections = 8;
// How long a request waits for a free connection before it is told to try again.
constexpr auto kConnectionWait = 10s;
// How soon the listener tries again after losing the database.
constexpr auto kListenAgain = 1s;
// Rows read at a time from the journal.
constexpr int kJournalPage = 1000;

std::uint64_t clock_number(const std::string& clock) {
  std::uint64_t n = 0;
  for (char c : clock)
    if (c >= '0' && c <= '9') n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}

std::string clock_text(std::uint64_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(n / 10000 % 100),
                static_cast<unsigned>(n / 100 % 100), static_cast<unsigned>(n % 100));
  return text;
}

store::GameRecord game_record(const LeaderboardEntry& result, const JournalRow& row) {
  store::GameRecord game;
  game.session = row.session;
  game.name = result.name;
  game.clock = clock_number(row.clock);
  game.game = row.game;
  game.winnings = result.points;
  game.may_enter = may_enter_leaderboard(result.points);
  game.played_at = std::chrono::system_clock::time_point(std::chrono::seconds(row.time));
  for (const TestRecord& t : row.tests) {
    store::TestRecord kept;
    kept.kinds = {std::string(kind_code(t.asked[0])), std::string(kind_code(t.asked[1]))};
    kept.answers = t.answers;
    kept.truths = t.truths;
    kept.stake = t.stake;
    kept.winnings = t.winnings;
    game.tests.push_back(std::move(kept));
  }
  return game;
}

JournalRow journal_row(const store::JournalRow& kept) {
  JournalRow row;
  row.time = kept.played_second;
  row.session = kept.session;
  row.game = kept.game;
  row.name = display_name(kept.name);
  row.clock = clock_text(kept.clock);
  row.winnings = kept.winnings;
  row.place = kept.place;
  for (std::size_t i = 0; i < kept.test_list.size(); ++i) {
    const store::TestRecord& t = kept.test_list[i];
    TestRecord test;
    test.test = static_cast<int>(i) + 1;
    for (int k = 0; k < 2; ++k) test.asked[k] = kind_of_code(t.kinds[k]).value_or(QuestionKind::Sphere1Position);
    test.answers = t.answers;
    test.truths = t.truths;
    test.right = t.answers == t.truths;
    test.stake = t.stake;
    test.winnings = t.winnings;
    row.tests.push_back(test);
  }
  return row;
}

BoardState board_state(const Leaderboard& board) {
  BoardState state;
  state.board = board;
  state.bytes = leaderboard_bytes(board);
  return state;
}

class DatabaseKeeping final : public BoardKeeping {
 public:
  explicit DatabaseKeeping(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~DatabaseKeeping() override { close(); }

  std::string open() override {
    try {
      Lease first(*this);
      // Read before listening, so the server starts with the class's counts; read again once
      // listening, for what came between.
      reload(first.store());
    } catch (const KeepingUnavailable& e) {
      return e.what();
    } catch (const std::exception& e) {
      return std::string("cannot read the class's database: ") + e.what();
    }
    return "";
  }

  void close() override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    if (listener_.joinable()) listener_.join();
  }

  BoardState board() override {
    return use([](store::PgStore& s) { return board_state(s.board()); });
  }
  bool has_room() override { return true; }

  Placing place(const LeaderboardEntry& result, JournalRow& row) override {
    Placing placing;
    try {
      Lease lease(*this);
      const store::PlaceOutcome outcome = lease.store().place(game_record(result, row));
      placing.place = outcome.place;
      row.place = outcome.place;
      placing.outcome = outcome.placing == store::Placing::SessionTaken ? Placing::Outcome::AlreadyTaken
                        : outcome.place                                 ? Placing::Outcome::OnTheBoard
                                                                        : Placing::Outcome::OffTheBoard;
      // Committed: a board that cannot be read back now does not make the placing undone (sent
      // again, it would only be refused as taken); the answer then carries no board, the news does.
      try {
        placing.now = board_state(lease.store().board());
      } catch (const store::StoreError&) {}
      // This server's counts have it at once; the news of it, heard like every server's, tells the pages.
      if (placing.outcome != Placing::Outcome::AlreadyTaken) {
        std::lock_guard lock(mutex_);
        if (outcome.epoch == epoch_ && seen_.insert(outcome.journal_id).second) (void)mirror_->append(row);
      }
    } catch (const KeepingUnavailable& e) {
      placing.outcome = Placing::Outcome::NotWritten;
      placing.failure = e.what();
    } catch (const store::StoreError& e) {
      // Rolled back: nothing of it is kept, and the same result may be sent again.
      placing.outcome = Placing::Outcome::NotWritten;
      placing.failure = std::string("the class's database did not take it: ") + e.what();
    }
    return placing;
  }

  ResetDone reset(std::int64_t) override {
    ResetDone done;
    try {
      use([](store::PgStore& s) { return s.reset(); });
    } catch (const KeepingUnavailable& e) {
      done.failure = e.what();
    }
    return done;
  }

  std::vector<JournalRow> rows() override { return read_rows(std::nullopt); }
  std::vector<JournalRow> rows_since_reset() override {
    return read_rows(use([](store::PgStore& s) { return s.epoch(); }));
  }
  std::size_t count() override {
    return static_cast<std::size_t>(use(
        [](store::PgStore& s) { return s.connection().exec("SELECT count(*) FROM results_journal").integer(0, 0); }));
  }
  ClassTally tally() override { return mirror()->tally(); }
  std::vector<JournalRow> newest(std::size_t most) override { return mirror()->newest(most); }

  std::string import_board(std::string_view bytes, std::string_view source) override {
    try {
      bool already = false;
      use([&](store::PgStore& s) { return s.import_board(bytes, source, &already); });
      if (already)
        std::cerr << "morbilantesca-class: the class's board is already the one imported from " << source
                  << " (its results since stay); it is not imported again\n";
    } catch (const KeepingUnavailable& e) {
      return e.what();
    }
    return "";
  }

  bool tells_news() const override { return true; }
  void listen(std::function<void(const KeptNews&)> listener) override {
    std::lock_guard lock(mutex_);
    told_ = std::move(listener);
    if (!listener_.joinable() && !stopping_) listener_ = std::thread([this] { listen_loop(); });
  }

 private:
  // A connection of the pool, given back when the work is done, or dropped when it failed.
  class Lease {
   public:
    explicit Lease(DatabaseKeeping& k) : keeping_(k), store_(k.take()) {}
    ~Lease() { keeping_.give_back(std::move(store_), std::uncaught_exceptions() > 0); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    store::PgStore& store() { return *store_; }

   private:
    DatabaseKeeping& keeping_;
    std::unique_ptr<store::PgStore> store_;
  };

  std::unique_ptr<store::PgStore> take() {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_for(lock, kConnectionWait, [this] { return !idle_.empty() || made_ < kMostConnections; }))
      throw KeepingUnavailable("every connection to the class's database is busy; try again");
    if (!idle_.empty()) {
      std::unique_ptr<store::PgStore> s = std::move(idle_.back());
      idle_.pop_back();
      if (s->connection().open()) return s;
      --made_;  // lost meanwhile: a new one in its place
    }
    ++made_;
    lock.unlock();
    try {
      // The schema is brought up once, by the server's first connection; the others take it so.
      auto made = std::make_unique<store::PgStore>(
          conninfo_, store::Waits{}, schema_up_ ? store::PgStore::Schema::AlreadyUp : store::PgStore::Schema::BringUp);
      schema_up_ = true;
      return made;
    } catch (const std::exception& e) {
      lock.lock();
      --made_;
      wake_.notify_all();
      throw KeepingUnavailable(std::string("cannot reach the class's database: ") + e.what());
    }
  }

  void give_back(std::unique_ptr<store::PgStore> s, bool failed) {
    std::lock_guard lock(mutex_);
    // A connection whose statement failed may have lost the database: the next one is new.
    if (s && !failed && s->connection().open()) idle_.push_back(std::move(s));
    else if (s) --made_;
    wake_.notify_all();
  }

  template <typename Work>
  std::invoke_result_t<Work, store::PgStore&> use(Work work) {
    Lease lease(*this);
    try {
      return work(lease.store());
    } catch (const store::StoreError& e) {
      throw KeepingUnavailable(std::string("the class's database: ") + e.what());
    }
  }

  std::vector<JournalRow> read_rows(std::optional<int> epoch) {
    return use([&](store::PgStore& s) {
      std::vector<JournalRow> rows;
      for (std::int64_t after = 0;;) {
        const std::vector<store::JournalRow> page = s.journal(after, kJournalPage, epoch);
        for (const store::JournalRow& kept : page) rows.push_back(journal_row(kept));
        if (page.size() < static_cast<std::size_t>(kJournalPage)) return rows;
        after = page.back().id;
      }
    });
  }

  std::shared_ptr<ResultsJournal> mirror() {
    std::lock_guard lock(mutex_);
    return mirror_;
  }

  // The counts of the board's epoch now, read whole from the database.
  void reload(store::PgStore& s) {
    auto fresh = std::make_shared<ResultsJournal>(std::nullopt, std::size_t{0});
    std::unordered_set<std::int64_t> seen;
    const int epoch = s.epoch();
    for (std::int64_t after = 0;;) {
      const std::vector<store::JournalRow> page = s.journal(after, kJournalPage, epoch);
      for (const store::JournalRow& kept : page) {
        (void)fresh->append(journal_row(kept));
        seen.insert(kept.id);
      }
      if (page.size() < static_cast<std::size_t>(kJournalPage)) break;
      after = page.back().id;
    }
    std::lock_guard lock(mutex_);
    mirror_ = std::move(fresh);
    seen_ = std::move(seen);
    epoch_ = epoch;
  }

  void tell(const KeptNews& news) {
    std::function<void(const KeptNews&)> told;
    {
      std::lock_guard lock(mutex_);
      told = told_;
    }
    try {
      if (told) told(news);
    } catch (const std::exception&) {
      // The board for the pages could not be read: they catch up with the next news.
    }
  }

  void heard(const store::BoardNews& news, store::PgStore& reader) {
    if (news.what == store::BoardNews::What::Reset) {
      {
        std::lock_guard lock(mutex_);
        mirror_ = std::make_shared<ResultsJournal>(std::nullopt, std::size_t{0});
        seen_.clear();
        epoch_ = news.epoch;
      }
      tell({KeptNews::What::Reset, {}});
      return;
    }
    const std::vector<store::JournalRow> found = reader.journal(news.journal_id - 1, 1);
    if (found.empty() || found.front().id != news.journal_id) return;
    KeptNews told{KeptNews::What::Placed, journal_row(found.front())};
    {
      std::lock_guard lock(mutex_);
      if (news.epoch != epoch_) return;
      if (seen_.insert(news.journal_id).second) (void)mirror_->append(told.row);
    }
    tell(told);
  }

  void listen_loop() {
    bool lost = false;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      try {
        store::BoardListener listener(conninfo_);
        // The listener's own reads, so news is never kept waiting behind the placings' connections.
        store::PgStore reader(conninfo_, store::Waits{},
                              schema_up_ ? store::PgStore::Schema::AlreadyUp : store::PgStore::Schema::BringUp);
        schema_up_ = true;
        // What was placed while no one listened is read again whole.
        reload(reader);
        if (lost) std::cerr << "morbilantesca-class: hearing the class's database again\n";
        lost = false;
        tell({KeptNews::What::Heard, {}});
        for (;;) {
          {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
          }
          if (const std::optional<store::BoardNews> news = listener.next(250ms)) heard(*news, reader);
        }
      } catch (const std::exception& e) {
        if (!lost) std::cerr << "morbilantesca-class: the class's news from the database stopped: " << e.what() << "\n";
        lost = true;
      }
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kListenAgain, [this] { return stopping_; });
    }
  }

  std::string conninfo_;
  std::atomic<bool> schema_up_{false};  // a connection of this server brought the schema up
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<store::PgStore>> idle_;
  std::size_t made_ = 0;
  bool stopping_ = false;
  std::thread listener_;
  std::function<void(const KeptNews&)> told_;
  // The journal of the board's epoch, as this server heard it: the projector's counts.
  std::shared_ptr<ResultsJournal> mirror_ = std::make_shared<ResultsJournal>(std::nullopt, std::size_t{0});
  std::unordered_set<std::int64_t> seen_;  // the journal's ids in the mirror
  int epoch_ = 0;
};

}  // namespace

StoreArgument store_argument(std::string_view argument) {
  const store::StoreTarget target = store::store_target(argument);
  return {target.conninfo, target.error};
}

std::unique_ptr<BoardKeeping> database_keeping(const std::string& conninfo) {
  return std::make_unique<DatabaseKeeping>(conninfo);
}

}  // namespace morbi::classroom
