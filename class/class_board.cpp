/*
 * Keeps one leaderboard file on disk: judges whether its place is acceptable, then reads, repairs,
 * extends or empties it. File contents go through update_desktop_file, whose callback gets the
 * current bytes (none when there is no file) and returns the change to make. ClassBoard holds only
 * a path and a mutex, so no board is cached between calls. Adding a result and resetting take the
 * mutex before the update; reading and preparing do not.
 */
#include "class/class_board.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/desktop/desktop_files.h"

namespace morbi::classroom {
namespace fs = std::filesystem;

namespace {

// What a teacher who shares the folder on purpose says.
constexpr const char* kSharedHint = " (chmod go-w it, or say --shared-folder if it is shared on purpose)";

// Whether the account behind `st` is someone other than us and root.
bool foreign_owner(const struct stat& st) { return st.st_uid != ::geteuid() && st.st_uid != 0; }

// Only ok decides; written is not looked at, which matters to prepare, whose callback may ask for
// no change.
std::string failure(const FileUpdate& update) { return update.ok ? std::string() : update.detail; }

// A missing file gives the empty board with the bytes such a board would have; a file that exists,
// even with no bytes, goes through read_leaderboard and carries its damage report.
BoardState state_of(const std::optional<std::string>& bytes) {
  BoardState state;
  if (bytes) {
    state.damage = read_leaderboard(*bytes, state.board);
    state.bytes = *bytes;
  } else {
    reset_entries(state.board);
    state.bytes = reset_bytes();
  }
  return state;
}

}  // namespace

// The first check that fails gives the reason, and the file is looked at only once its folder has
// passed.
std::string unsafe_board_place(const fs::path& board, bool shared) {
  // A bare file name has an empty parent, which open() cannot take, so it stands for the current
  // directory.
  const fs::path folder = board.parent_path().empty() ? fs::path(".") : board.parent_path();
  // Opened first, then checked: what is looked at is what would be written in.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return "the folder " + folder.string() + " cannot be opened as a folder (or is a symbolic link)";
  struct stat st {};
  std::string why;
  if (::fstat(dir, &st) != 0) {
    why = "the folder " + folder.string() + " cannot be examined";
  } else if (foreign_owner(st)) {
    why = "the folder " + folder.string() + " belongs to another account";
  } else if ((st.st_mode & S_IWOTH) && !(shared && (st.st_mode & S_ISVTX))) {
    // Sharing excuses this only with the sticky bit, which stops accounts removing or renaming
    // each other's files: with shared set, mode 1777 passes and 0777 ends here.
    why = "the folder " + folder.string() + " can be written by every account" + kSharedHint;
  } else if ((st.st_mode & S_IWGRP) && !shared) {
    why = "the folder " + folder.string() + " can be written by its group" + kSharedHint;
  } else if (::faccessat(dir, ".", W_OK, AT_EACCESS) != 0) {
    // AT_EACCESS asks for the effective ids, the same ones the owner checks compare with.
    why = "the folder " + folder.string() + " cannot be written by this account";
  }
  if (why.empty()) {
    // Looked up relative to the open folder, so the name is resolved in the very folder just
    // checked. O_NONBLOCK keeps a FIFO without a writer from stalling the open.
    const int file = ::openat(dir, board.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat fst {};
    if (file < 0) {
      // A board that does not exist yet is acceptable, so ENOENT leaves the reason empty.
      if (errno != ENOENT) why = "the board " + board.string() + " cannot be opened (a symbolic link is refused)";
    } else if (::fstat(file, &fst) != 0 || !S_ISREG(fst.st_mode)) {
      why = "the board " + board.string() + " is not a regular file";
    } else if (fst.st_uid != ::geteuid()) {
      // Stricter than for the folder: a board owned by root is refused too, unless this account is
      // root.
      why = "the board " + board.string() + " belongs to another account";
    } else if (fst.st_nlink != 1) {
      // A second link is another name for the same inode, perhaps in a folder that was never
      // checked.
      why = "the board " + board.string() + " has other hard links";
    } else if (fst.st_mode & S_IWOTH) {
      why = "the board " + board.string() + " can be written by every account";
    } else if ((fst.st_mode & S_IWGRP) && !shared) {
      why = "the board " + board.string() + " can be written by its group" + kSharedHint;
    }
    if (file >= 0) ::close(file);
  }
  ::close(dir);
  return why;
}

BoardState ClassBoard::read() const {
  std::optional<std::string> bytes;
  // The callback only copies the bytes out and returns an empty change; parsing waits until the
  // update is over.
  update_desktop_file(file_, [&](const std::optional<std::string>& current) {
    bytes = current;
    return FileChange{};
  });
  return state_of(bytes);
}

namespace {

// Takes the group's and others' bits off the board, when it is there, so no other account can
// open it (nor hold its lock); opened without following a link, and only this account's own.
std::string keep_to_ourselves(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? "" : file.string() + " cannot be opened as this account's board";
  struct stat st {};
  std::string why;
  // The descriptor that was checked is also the one changed, so a swapped name cannot redirect the
  // chmod. Masking with 0700 keeps the owner's bits: 0644 becomes 0600, while 0600 is left alone.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    why = file.string() + " cannot be opened as this account's board";
  else if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0)
    why = "cannot make " + file.string() + " readable by this account alone";
  ::close(fd);
  return why;
}

}  // namespace

std::string ClassBoard::prepare(const std::string& stamp, bool only_ours) const {
  // Before a damaged board is copied aside (the copy takes its mode) and after a new one is made.
  if (only_ours)
    if (std::string why = keep_to_ourselves(file_); !why.empty()) return why;
  const std::string made = failure(update_desktop_file(file_, [&](const std::optional<std::string>& current) {
    FileChange change;
    if (!current) {
      change.bytes = reset_bytes();
      return change;
    }
    Leaderboard board;
    // A sound board leaves the change empty. For a damaged one, what read_leaderboard left in
    // board is written back.
    if (read_leaderboard(*current, board).damaged()) {
      change.copy = AsideCopy{"bad", stamp, true};
      change.bytes = leaderboard_bytes(board);
    }
    return change;
  }));
  if (!made.empty() || !only_ours) return made;
  return keep_to_ourselves(file_);
}

PlacedResult ClassBoard::place(const LeaderboardEntry& result, const std::string& stamp) const {
  PlacedResult placed;
  const std::lock_guard turn(writing_);
  // Set inside the callback and read after it; it stays empty if the callback never ran.
  std::optional<MergedBoard> merged;
  Leaderboard empty;
  reset_entries(empty);
  const FileUpdate update = update_desktop_file(file_, [&](const std::optional<std::string>& current) {
    // Without a file the result goes on an empty board, as the first save of a game would.
    Leaderboard in_play = empty;
    // With a file, in_play stays empty and merge_results gets the result through its list; without
    // one, the result is entered here and its place passed along. Copying empty on each call keeps
    // a repeated callback from entering it twice.
    const std::optional<int> place = current ? std::nullopt : place_entry(in_play, result);
    merged = merge_results(current, in_play, place, {result});
    FileChange change;
    change.bytes = merged->bytes;
    if (current && merged->damage.damaged()) change.copy = AsideCopy{"bad", stamp, true};
    return change;
  });
  placed.ok = update.ok && update.written;
  placed.detail = update.ok ? std::string() : update.detail;
  if (merged) {
    // Filled in whenever the merge ran, even if the write then failed, so callers must look at ok
    // first.
    placed.place = merged->place;
    placed.now.board = merged->board;
    placed.now.bytes = merged->bytes;
  }
  return placed;
}

std::string ClassBoard::reset(const std::string& stamp) const {
  const std::lock_guard turn(writing_);
  return failure(update_desktop_file(file_, [&](const std::optional<std::string>& current) {
    FileChange change;
    change.bytes = reset_bytes();
    // A board that is already empty gets no copy, so repeated resets do not pile up identical
    // ones.
    if (current && *current != *change.bytes) change.copy = AsideCopy{"before-reset", stamp, false};
    return change;
  }));
}

// One-second resolution: two calls within the same second give the same stamp. The text takes 15
// characters, well within the buffer.
std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace morbi::classroom
