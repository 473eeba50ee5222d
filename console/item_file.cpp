#include "console/item_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "console/float_text.h"

namespace morbi {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string reason(int error_number) { return std::strerror(error_number); }

}  // namespace

ItemReader::ItemReader(std::string bytes) : bytes_(std::move(bytes)) {}

bool ItemReader::at_end() const {
  for (std::size_t i = position_; i < bytes_.size(); ++i)
    if (!is_blank(bytes_[i]) && !is_line_end(bytes_[i])) return false;
  return true;
}

std::optional<Item> ItemReader::next() {
  // Blanks and line ends before an item are skipped; a comma right after a separator gives an
  // empty item.
  while (position_ < bytes_.size() && (is_blank(bytes_[position_]) || is_line_end(bytes_[position_]))) {
    if (bytes_[position_] == '\n') ++line_;
    ++position_;
  }
  if (position_ >= bytes_.size()) return std::nullopt;

  Item item;
  item.line = line_;
  if (bytes_[position_] == '"') {
    item.quoted = true;
    ++position_;
    while (position_ < bytes_.size() && bytes_[position_] != '"' && !is_line_end(bytes_[position_]))
      item.text += bytes_[position_++];
    if (position_ < bytes_.size() && bytes_[position_] == '"') ++position_;
    // Anything between the closing quote and the separator is not part of the item.
    while (position_ < bytes_.size() && bytes_[position_] != ',' && !is_line_end(bytes_[position_])) ++position_;
  } else {
    while (position_ < bytes_.size() && bytes_[position_] != ',' && !is_line_end(bytes_[position_]))
      item.text += bytes_[position_++];
    while (!item.text.empty() && is_blank(item.text.back())) item.text.pop_back();
  }
  if (position_ < bytes_.size() && bytes_[position_] == ',') ++position_;
  return item;
}

std::optional<float> parse_number(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  std::string_view s = text.substr(b, e - b);

  // Check the form first, so only decimal numbers pass (no "nan", "inf", hex or commas).
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissa_start = i;
  std::size_t digit_count = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digit_count;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digit_count;
  }
  if (digit_count == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  // Too large for a float is refused; too small to tell from zero is zero.
  const std::optional<float> value = float_from_decimal(s.substr(mantissa_start));
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

void append_record(std::string& out, std::string_view text, std::string_view number) {
  out += '"';
  out += text;
  out += "\",";
  out += number;
  out += "\r\n";
}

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

}  // namespace morbi
