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

// Thrown out of the program at the save of a placed result: the replay has learnt what it came for.
struct ResultPlaced {};
struct ReplayTooLong {
  std::string why;
};

// The script host with the class board in memory: the start-up reads the board as it is, and
// the first save ends the replay before anything is written.
class ReplayHost : public ScriptHost {
 public:
  ReplayHost(ScriptOptions options, const PictureShelf& pictures, const std::string& board, const ReplayBounds& bounds,
             ReplayPixels pixels)
      : ScriptHost(std::move(options)),
        pictures_(pictures),
        board_(board),
        bounds_(bounds),
        pixels_(pixels),
        started_(std::chrono::steady_clock::now()) {}

  bool shows_pixels() const override { return pixels_ == ReplayPixels::Painted; }

  FileRead read_picture(std::string_view name) override { return pictures_.read(name); }

  FileUpdate update_data(std::string_view name, const FileChanger& change) override {
    (void)name;
    FileUpdate update;
    update.existed = true;
    const FileChange wanted = change(board_);
    // Loading only reads; a change of the bytes is a save (a reset is never reached: the
    // closing menu comes after the result).
    if (wanted.bytes) throw ResultPlaced{};
    return update;
  }
  std::string data_location(std::string_view name) override { return "class board " + std::string(name); }
  void report(std::string_view line) override { (void)line; }

  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override {
    if (reason == WaitReason::Time && deadline_s > bounds_.max_game_seconds)
      throw ReplayTooLong{"the game runs longer than any class game"};
    if (reason == WaitReason::Input && input_waits() >= bounds_.max_input_waits)
      throw ReplayTooLong{"more waits for a key than any class game"};
    if (std::chrono::steady_clock::now() - started_ > bounds_.max_wall) throw ReplayTooLong{"the replay took too long"};
    ScriptHost::wait(screen, keys, deadline_s, reason);
  }

 private:
  const PictureShelf& pictures_;
  const std::string& board_;
  ReplayBounds bounds_;
  ReplayPixels pixels_;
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
                            const std::string& board_bytes, const ReplayBounds& bounds, ReplayPixels pixels) {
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
  ReplayHost host(std::move(options), pictures, board_bytes, bounds, pixels);
  // The result the game placed is the last one it could not save: the replay's board takes none.
  std::vector<LeaderboardEntry> unsaved;
  ProgramRun run;
  run.on_leave = [&unsaved](Program& p) { unsaved = p.ranking.unsaved_results; };
  try {
    run_program(host, run);
    verdict.detail = "the game ends without placing a result";
  } catch (const ResultPlaced&) {
    if (unsaved.empty()) {
      verdict.detail = "the game saved without a result";
    } else {
      verdict.outcome = ReplayOutcome::Placed;
      verdict.result = unsaved.back();
    }
  } catch (const ScriptExhausted&) {
    verdict.detail = "the keys end before a result is placed";
  } catch (const ReplayTooLong& e) {
    verdict.outcome = ReplayOutcome::TooLong;
    verdict.detail = e.why;
  }
  verdict.input_waits = host.input_waits();
  verdict.game_seconds = host.now_s();
  return verdict;
}

}  // namespace morbi::classroom
