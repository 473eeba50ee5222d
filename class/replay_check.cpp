#include "class/replay_check.h"

#include <stdexcept>

#include "app/program_run.h"
#include "app/program_state.h"
#include "hosts/desktop/folder_files.h"
#include "hosts/script/script_host.h"

namespace morbi::classroom {
namespace {

// Every picture and sprite the program loads.
constexpr std::string_view kPictureNames[] = {MORBI_PICTURE_NAMES};  // the build's list of them

// Thrown out of the program at the closing menu after the game asked for: the replay has
// learnt what it came for.
struct GameOver {};
// The tests of a game with a stake.
constexpr std::size_t kTestsOfAGame = 4;
struct ReplayTooLong {
  std::string why;
};

// The script host with the class board in memory: the start-up reads the board the player's
// game began on, and the game's saves change only this copy, as they changed the player's.
class ReplayHost : public ScriptHost {
 public:
  ReplayHost(ScriptOptions options, const PictureShelf& pictures, std::string board, const ReplayBounds& bounds,
             ReplayPixels pixels, int game)
      : ScriptHost(std::move(options)),
        pictures_(pictures),
        board_(std::move(board)),
        bounds_(bounds),
        pixels_(pixels),
        game_(game),
        started_(std::chrono::steady_clock::now()) {}

  void watch(const Program& p) { program_ = &p; }
  /// The game's clock at the closing menu after each game of the run so far.
  const std::vector<double>& ends() const { return ends_; }
  /// The game's clock when each game's result was settled (at its winnings or its loss).
  const std::vector<double>& settled() const { return settled_; }

  bool shows_pixels() const override { return pixels_ == ReplayPixels::Painted; }

  FileRead read_picture(std::string_view name) override { return pictures_.read(name); }

  FileUpdate update_data(std::string_view name, const FileChanger& change) override {
    (void)name;
    FileUpdate update;
    update.existed = true;
    const FileChange wanted = change(board_);
    if (wanted.bytes) {
      board_ = *wanted.bytes;
      update.written = true;
    }
    return update;
  }
  std::string data_location(std::string_view name) override { return "class board " + std::string(name); }
  void report(std::string_view line) override { (void)line; }

  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override {
    // The first wait after a game's last verdict is its winnings or its loss: the soonest its
    // player knows the result, and may send it.
    if (program_ && program_->game.tests.size() == kTestsOfAGame &&
        program_->game.games_played == static_cast<int>(ends_.size()) && settled_.size() == ends_.size())
      settled_.push_back(now_s());
    // The first wait after a game's result is its closing menu's first question.
    if (program_ && program_->game.games_played > static_cast<int>(ends_.size())) {
      ends_.push_back(now_s());
      if (static_cast<int>(ends_.size()) >= game_) throw GameOver{};
    }
    if (reason == WaitReason::Time && deadline_s > bounds_.max_game_seconds)
      throw ReplayTooLong{"the game runs longer than any class game"};
    if (reason == WaitReason::Input && input_waits() >= bounds_.max_input_waits)
      throw ReplayTooLong{"more waits for a key than any class game"};
    if (std::chrono::steady_clock::now() - started_ > bounds_.max_wall) throw ReplayTooLong{"the replay took too long"};
    ScriptHost::wait(screen, keys, deadline_s, reason);
  }

 private:
  const PictureShelf& pictures_;
  std::string board_;
  ReplayBounds bounds_;
  ReplayPixels pixels_;
  int game_;
  const Program* program_ = nullptr;
  std::vector<double> ends_;
  std::vector<double> settled_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

PictureShelf::PictureShelf(const std::vector<std::filesystem::path>& folders) {
  platform::FilePlaces places;
  places.picture_dirs = folders;
  const FolderFiles files(places);
  for (std::string_view name : kPictureNames) {
    FileRead read = files.read_picture(name);
    if (!read.bytes) throw std::runtime_error(read.error);
    pictures_.emplace(std::string(name), std::move(read));
  }
}

FileRead PictureShelf::read(std::string_view name) const {
  const auto found = pictures_.find(name);
  if (found != pictures_.end()) return found->second;
  FileRead missing;
  missing.error = "no picture '" + std::string(name) + "'";
  return missing;
}

ReplayVerdict replay_record(const PictureShelf& pictures, const std::string& clock, const std::string& keys,
                            const std::string& board_bytes, const ReplayBounds& bounds, ReplayPixels pixels, int game) {
  ReplayVerdict verdict;
  ScriptOptions options;
  options.clock = clock;
  try {
    options.keys = parse_key_script(keys);
  } catch (const std::invalid_argument& e) {
    verdict.outcome = ReplayOutcome::BadKeys;
    verdict.detail = e.what();
    return verdict;
  }
  ReplayHost host(std::move(options), pictures, board_bytes, bounds, pixels, game);
  GameState finished;
  const auto finish = [&]() {
    verdict.outcome = ReplayOutcome::Finished;
    verdict.result = LeaderboardEntry{finished.player_name, finished.winnings};
    verdict.tests = finished.tests;
    // Timed from the closing menu of the game before it (where the next game's session is
    // asked for) to its result's settling.
    const std::vector<double>& ends = host.ends();
    const std::vector<double>& settled = host.settled();
    const auto before = static_cast<std::size_t>(game - 1);
    const double settled_at = settled.size() > before ? settled[before] : host.now_s();
    verdict.own_seconds = settled_at - (before >= 1 && ends.size() >= before ? ends[before - 1] : 0.0);
  };
  ProgramRun run;
  run.on_start = [&host](Program& p) { host.watch(p); };
  run.on_leave = [&finished](Program& p) { finished = p.game; };
  try {
    run_program(host, run);
    verdict.detail = "the program ends before that game's result";
  } catch (const GameOver&) {
    finish();
  } catch (const ScriptExhausted&) {
    // A record may also end after the game's last verdict, before its closing menu (the window
    // game sends its result at the save): its winnings are settled by then.
    if (finished.games_played == game - 1 && finished.tests.size() == kTestsOfAGame) finish();
    else verdict.detail = "the keys end before the game's result";
  } catch (const ReplayTooLong& e) {
    verdict.outcome = ReplayOutcome::TooLong;
    verdict.detail = e.why;
  }
  verdict.input_waits = host.input_waits();
  verdict.game_seconds = host.now_s();
  return verdict;
}

}  // namespace morbi::classroom
