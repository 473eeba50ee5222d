#include "hosts/classplay/class_host.h"

#include <utility>

namespace morbi::classroom {

ClassHost::ClassHost(Host& inner, ClassGame game, ExchangeLimits limits)
    : inner_(inner), limits_(limits), run_(std::move(game)), board_(run_.first().board) {}

// Keys typed during a pause or an animation wait for the next wait for a key, where one is
// handed over (a key the record has no word for is passed over, as the replay passes it).
void ClassHost::wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
  screen_ = &screen;
  news();
  if (reason == WaitReason::Time) {
    inner_.wait(screen, held_, deadline_s, reason);
    return;
  }
  if (!keys.empty()) return;
  do {
    if (held_.empty()) inner_.wait(screen, held_, deadline_s, reason);
    std::lock_guard lock(mutex_);
    run_.hand_key(held_, keys);
  } while (keys.empty() && inner_.now_s() < deadline_s);
}

std::string ClassHost::record() const {
  std::lock_guard lock(mutex_);
  return run_.record();
}

std::vector<RunGame> ClassHost::games() const {
  std::lock_guard lock(mutex_);
  return run_.games();
}

std::string ClassHost::data_location(std::string_view name) {
  return "the class board at " + run_.first().server + " (" + std::string(name) + ")";
}

void ClassHost::show_caption(const Caption& caption) {
  Caption told;
  {
    std::lock_guard lock(mutex_);
    told = run_.caption(caption);
  }
  moved();  // the closing menu may have made a result or the next game due
  inner_.show_caption(told);
}

FileUpdate ClassHost::update_data(std::string_view name, const FileChanger& change) {
  (void)name;
  news();
  FileUpdate update;
  update.existed = true;
  const FileChange wanted = change(board_);
  if (!wanted.bytes) return update;
  if (wanted.copy && wanted.copy->kind == "before-reset") return ClassRun::refused_reset();
  std::unique_lock lock(mutex_);
  run_.saved();
  const std::size_t index = run_.current_index();
  lock.unlock();
  moved();
  lock.lock();
  await_save(index, lock);
  // A server that never answers, or keeps asking to try again, does not hold the game.
  if (!run_.save_settled(index)) run_.save_waited_out(index, seconds_text(longest_save_wait()));
  lock.unlock();
  news();  // a result not taken is kept now
  lock.lock();
  update = run_.save_update(index);
  lock.unlock();
  if (update.written) board_ = *wanted.bytes;
  return update;
}

std::string ClassHost::keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                                    std::string* why) {
  (void)name, (void)stamp, (void)bytes;
  news();
  std::lock_guard lock(mutex_);
  return run_.kept_for_program(why);
}

}  // namespace morbi::classroom
