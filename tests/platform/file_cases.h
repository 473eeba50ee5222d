// Helpers for tests on real files: fresh folders, the bytes of a file, the names in a folder,
// and running a piece of a test as another account, for permissions that do not hold for root.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morbi::test {

inline std::filesystem::path fresh_folder(const std::string& what) {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   ("morbi-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms(0755));
  return dir;
}

/// The file's bytes, or "<missing>" when it cannot be read.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

inline bool running_as_root() { return ::geteuid() == 0; }

/// The account that runs `as_other_account` pieces: "nobody" for root.
inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

/// Runs `piece` in a child process as the account uid:gid with no other groups (as
/// `setpriv --reuid=N --regid=N --clear-groups` does; numeric ids need no account), when this
/// process is root; otherwise as this account. The child's exit status, or -1 when it did not
/// exit (it is stopped after `limit` seconds, so a game that waits for ever fails the test).
inline int as_account(uid_t uid, gid_t gid, const std::function<int()>& piece, unsigned limit = 60) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(limit);
    if (running_as_root() && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(120);
    int status = 121;
    try {
      status = piece();
    } catch (...) {}
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Runs `piece` in a child process, as the account "nobody" when this process is root
/// (permission bits do not stop root), otherwise as this account. The child's exit status,
/// or -1 when it did not exit.
inline int as_other_account(const std::function<int()>& piece) { return as_account(kOtherUid, kOtherGid, piece); }

}  // namespace morbi::test
