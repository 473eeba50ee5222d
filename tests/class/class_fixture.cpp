#include "tests/class/class_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/rig.h"
#include "wire/json_text.h"

namespace morbi::test {
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as "", the same as
// an empty one.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The stream closes on return, so a process started afterwards finds
// the bytes written.
void write_text_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string golden(const std::string& name) { return read_text(fs::path(MORBI_SOURCE_DIR) / "tests/golden" / name); }

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; it then
  // holds the folder's real name.
  std::string pattern = (fs::temp_directory_path() / "morbi-class-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports a failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string runner_board(const std::string& keys, const std::string& clock, const std::string& board_before) {
  TempFolder dir;
  write_text_file(dir.path() / "graduor", board_before);
  write_text_file(dir.path() / "keys", keys);
  const std::string command = std::string(MORBI_BIN_DIR) + "/morbilantesca-replay --keys " +
                              (dir.path() / "keys").string() + " --clock " + clock + " --dir " + dir.path().string() +
                              " 2>/dev/null";
  const int status = std::system(command.c_str());
  // system() gives a wait status, not an exit code. A runner ended by a signal throws, and so does
  // any exit code but 0 and 3.
  if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
    throw std::runtime_error("the replay runner failed: " + command);
  return read_text(dir.path() / "graduor");
}

ClassServerRun::ClassServerRun(const fs::path& board, const std::function<void(classroom::ServerConfig&)>& tune) {
  config_.bind = "127.0.0.1";
  config_.port = 0;
  config_.board = board;
  config_.class_name = "Teoria dei sistemi, 2a";
  config_.picture_dirs = {asset_dir()};
  config_.secret = "teacher-secret-for-tests";
  config_.student_address = "http://127.0.0.1/";
  config_.limits.threads = 8;
  config_.clock = [offset = offset_] { return static_cast<std::int64_t>(std::time(nullptr)) + offset->load(); };
  if (tune) tune(config_);
  server_ = std::make_unique<classroom::ClassServer>(config_);
  port_ = server_->bind();
  thread_ = std::thread([this] { server_->serve(); });
  // Stopped before it listens, the server would never see the stop.
  while (!server_->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ClassServerRun::~ClassServerRun() {
  // The order matters: join() waits for serve() to return, and destroying a thread not yet joined
  // would end the program.
  server_->stop();
  thread_.join();
}

httplib::Client ClassServerRun::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(20, 0);
  return c;
}

// Takes the first match of the quoted name with a colon right after it. From {"a":"x","n":12}, "n"
// gives 12 and "a" gives "x" with its quotes; an absent name gives "".
std::string member(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "";
  std::size_t from = at + key.size(), to = from;
  if (json[from] == '"') {
    // A backslash skips the character after it, so an escaped quote does not end the string.
    // Escapes stay undecoded.
    for (to = from + 1; to < json.size() && json[to] != '"'; ++to)
      if (json[to] == '\\') ++to;
    return json.substr(from, to + 1 - from);
  }
  while (to < json.size() && json[to] != ',' && json[to] != '}') ++to;
  return json.substr(from, to - from);
}

std::string string_member(const std::string& json, const std::string& name) {
  return classroom::string_member(json, name).value_or("");
}

double last_waited_tone_end(const std::string& golden_case) {
  std::istringstream lines(golden(golden_case + "/tones.txt"));
  double start = 0, hz = 0, ticks = 0, end = 0;
  std::string mode;
  while (lines >> start >> hz >> ticks >> mode)
    if (mode == "MF") end = std::max(end, start + ticks / 18.2);
  return end;
}

std::string result_body(const std::string& session, const std::string& keys) {
  return "{\"session\":" + classroom::json_string(session) + ",\"keys\":" + classroom::json_string(keys) + "}";
}

}  // namespace morbi::test
