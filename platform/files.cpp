#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace morbi {
namespace {

std::string reason(int error_number) { return std::strerror(error_number); }

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path.string() + " (" + reason(errno) + ")";
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path.string() + " (" + reason(errno) + ")";
    return std::nullopt;
  }
  return bytes.str();
}

namespace {

// A save stopped half-way (the program killed, the machine off) leaves its temporary file
// behind; it holds nothing the real file lacks. Those of processes that no longer run are
// removed before the next save, so they do not pile up in the player's folder.
void remove_stale_temporaries(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + ".tmp-";
  std::error_code ec;
  std::filesystem::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, result] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (result != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  remove_stale_temporaries(path);
  const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const std::filesystem::path temp = folder / (path.filename().string() + ".tmp-" + std::to_string(::getpid()));
  auto fail = [&](const std::string& what, int error_number, int fd) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    if (error) *error = what + " (" + reason(error_number) + ")";
    return false;
  };

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int e = errno;
    if (error) *error = "cannot create " + temp.string() + " (" + reason(e) + ")";
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + temp.string(), errno, fd);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot save " + temp.string() + " to disk", errno, fd);
  if (::close(fd) != 0) return fail("cannot close " + temp.string(), errno, -1);
  if (::rename(temp.c_str(), path.c_str()) != 0)
    return fail("cannot replace " + path.string(), errno, -1);

  // Make the rename itself durable; a folder that cannot be synced loses nothing already written.
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

std::optional<std::filesystem::path> free_copy_name(const std::filesystem::path& path, const std::string& stamp) {
  const std::string base = path.string() + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    const std::filesystem::path candidate = n == 0 ? std::filesystem::path(base)
                                                   : std::filesystem::path(base + "-" + std::to_string(n));
    std::error_code ec;
    const bool taken = std::filesystem::exists(candidate, ec);
    if (ec) return std::nullopt;
    if (!taken) return candidate;
  }
  return std::nullopt;
}

}  // namespace morbi
