// The class kept in the files beside the board: the board file through the game's own locked
// merge, and the results journal appended line by line.
#include "class/board_keeping.h"

namespace morbi::classroom {
namespace {

class FileKeeping final : public BoardKeeping {
 public:
  FileKeeping(const std::filesystem::path& board, std::size_t max_journal, bool only_ours)
      : board_(board), journal_(board, max_journal), only_ours_(only_ours) {}

  std::string open() override {
    const std::string prepared = board_.prepare(local_stamp(), only_ours_);
    if (!prepared.empty()) return "cannot keep the class board: " + prepared;
    const std::string journaled = journal_.load();
    if (!journaled.empty()) return "cannot keep the class's results journal: " + journaled;
    return "";
  }

  BoardState board() override { return board_.read(); }
  bool has_room() override { return journal_.has_room(); }

  Placing place(const LeaderboardEntry& result, JournalRow& row) override {
    Placing placing;
    // A result W of 0 or more enters the board when it beats the twentieth (equal points keep
    // the earlier entry); a loss never does. Every game is the journal's either way.
    PlacedResult merged;
    if (may_enter_leaderboard(result.points)) {
      merged = board_.place(result, local_stamp());
      if (!merged.ok && !merged.detail.empty()) {
        placing.failure = "the class board could not be written: " + merged.detail;
        return placing;
      }
    }
    if (!merged.ok) merged.now = board_.read();
    row.place = merged.ok ? merged.place : std::nullopt;
    placing.unjournaled = journal_.append(row);
    placing.outcome = row.place ? Placing::Outcome::OnTheBoard : Placing::Outcome::OffTheBoard;
    placing.place = row.place;
    placing.now = std::move(merged.now);
    return placing;
  }

  ResetDone reset(std::int64_t now) override {
    ResetDone done;
    done.failure = board_.reset(local_stamp());
    // The journal keeps every game; its counts for the projector begin again here.
    if (done.failure.empty()) done.unjournaled = journal_.append(JournalReset{now});
    return done;
  }

  std::vector<JournalRow> rows() override { return journal_.rows(); }
  std::vector<JournalRow> rows_since_reset() override { return journal_.rows_since_reset(); }
  std::size_t count() override { return journal_.count(); }
  ClassTally tally() override { return journal_.tally(); }
  std::vector<JournalRow> newest(std::size_t most) override { return journal_.newest(most); }

 private:
  ClassBoard board_;
  ResultsJournal journal_;
  bool only_ours_;
};

}  // namespace

std::unique_ptr<BoardKeeping> file_keeping(const std::filesystem::path& board, std::size_t max_journal,
                                           bool only_ours) {
  return std::make_unique<FileKeeping>(board, max_journal, only_ours);
}

#ifndef MORBI_CLASS_STORE
namespace {
constexpr const char* kWithoutStore =
    "this morbilantesca-class was built without PostgreSQL (libpq-dev): it keeps the class only in the files "
    "beside its board";
}

StoreArgument store_argument(std::string_view) { return {"", std::string("--store: ") + kWithoutStore}; }

std::unique_ptr<BoardKeeping> database_keeping(const std::string&) { throw std::runtime_error(kWithoutStore); }
#endif

}  // namespace morbi::classroom
