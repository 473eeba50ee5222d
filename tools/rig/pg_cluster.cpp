// The tests' own PostgreSQL: initdb, the postmaster and a socket in a temporary folder, every command
// bounded in time, the cluster run as an ordinary account.
#include "tools/rig/pg_cluster.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

namespace morbi::test {
namespace fs = std::filesystem;
namespace {

constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin";

bool executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string first_match(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    glob_t found{};
    const bool any = ::glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    std::string path = any ? found.gl_pathv[0] : "";
    ::globfree(&found);
    if (any) return path;
  }
  return {};
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PgCluster::PgCluster(bool durable) : durable_(durable) {
  // MORBI_PG_BIN names another PostgreSQL's programs (another version's folder).
  const char* chosen = std::getenv("MORBI_PG_BIN");
  bin_ = chosen && *chosen ? chosen : kPgBin;
  for (const char* tool : {"initdb", "postgres"})
    if (!executable(bin_ + "/" + tool)) {
      skip_reason_ =
          "PostgreSQL 15's programs are not installed (" + bin_ + "/" + tool + "; apt-get install postgresql-15)";
      return;
    }
  as_root_ = ::geteuid() == 0;
  if (as_root_) {
    if (!executable("/usr/bin/setpriv")) {
      skip_reason_ = "setpriv is missing (util-linux), so the cluster cannot run as an ordinary account";
      return;
    }
    nss_wrapper_ = first_match({"/usr/lib/*/libnss_wrapper.so", "/usr/lib/libnss_wrapper.so"});
    if (nss_wrapper_.empty()) {
      skip_reason_ = "nss_wrapper is missing (apt-get install libnss-wrapper), so root has no throwaway account for it";
      return;
    }
  }
  if (!make()) {
    if (failure_.empty()) failure_ = "the test's PostgreSQL did not start";
  }
}

PgCluster::~PgCluster() {
  stop_now();
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool PgCluster::make() {
  // A short folder name: a Unix socket's path is at most 107 bytes.
  char pattern[] = "/tmp/morbi-pg-XXXXXX";
  if (!::mkdtemp(pattern)) return false;
  folder_ = pattern;
  own_ = folder_ / "own";
  if (as_root_) {
    // A user and group id no account of the machine has.
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<unsigned> ids(200000, 299999);
    do {
      uid_ = ids(pick);
    } while (::getpwuid(uid_) || ::getgrgid(uid_));
    gid_ = uid_;
    std::ofstream(folder_ / "passwd") << "morbipg:x:" << uid_ << ":" << gid_ << ":store test:" << own_.string()
                                      << ":/usr/sbin/nologin\n";
    std::ofstream(folder_ / "group") << "morbipg:x:" << gid_ << ":\n";
    ::chmod(folder_.c_str(), 0711);
  } else {
    uid_ = ::geteuid();
    gid_ = ::getegid();
  }
  if (::mkdir(own_.c_str(), 0700) != 0 || ::mkdir((own_ / "sock").c_str(), 0700) != 0) return false;
  if (as_root_ && (::chown(own_.c_str(), uid_, gid_) != 0 || ::chown((own_ / "sock").c_str(), uid_, gid_) != 0))
    return false;
  std::string output;
  // Trust on the socket alone: the socket's folder lets in only the cluster's account and root.
  if (run({bin_ + "/initdb", "-D", (own_ / "data").string(), "-U", "morbi", "--auth=trust", "-N", "-E", "UTF8",
           "--no-locale"},
          60, &output) != 0) {
    failure_ = "initdb failed: " + output.substr(0, 2000);
    return false;
  }
  if (!start()) {
    failure_ = "the test's PostgreSQL did not start: " + log_tail(2000);
    return false;
  }
  return true;
}

// The account's command line and environment for a program of the cluster: through setpriv
// (the throwaway account, no groups, ended with this process) when root.
void PgCluster::command_line(const std::vector<std::string>& argv, std::vector<std::string>& line,
                             std::vector<std::string>& env) const {
  env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TZ=UTC"};
  line.clear();
  if (as_root_) {
    line = {"/usr/bin/setpriv",
            "--reuid=" + std::to_string(uid_),
            "--regid=" + std::to_string(gid_),
            "--clear-groups",
            "--pdeathsig",
            "SIGQUIT",
            "--"};
    env.push_back("LD_PRELOAD=" + nss_wrapper_);
    env.push_back("NSS_WRAPPER_PASSWD=" + (folder_ / "passwd").string());
    env.push_back("NSS_WRAPPER_GROUP=" + (folder_ / "group").string());
  }
  line.insert(line.end(), argv.begin(), argv.end());
}

pid_t PgCluster::spawn(const std::vector<std::string>& argv, const fs::path& out, bool append) const {
  std::vector<std::string> line, env;
  command_line(argv, line, env);
  std::vector<char*> args, envp;
  for (std::string& a : line) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int out_fd =
      ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0644);
  if (out_fd < 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // Whatever ends this process ends the cluster's programs too (setpriv sets it again for
    // the account it runs them as).
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    ::dup2(out_fd, 1);
    ::dup2(out_fd, 2);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_fd);
  return child;
}

int PgCluster::run(const std::vector<std::string>& argv, int seconds, std::string* output) const {
  const fs::path out = folder_ / "command.out";
  const pid_t child = spawn(argv, out, false);
  if (child < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      if (output) *output = "timed out after " + std::to_string(seconds) + " s: " + read_all(out);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (output) *output = read_all(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PgCluster::start() {
  // The postmaster is this process's own child (not pg_ctl's daemon), so a test that crashes
  // or times out leaves no server behind. No TCP at all; no fsync (a test's cluster outlives
  // no machine crash, and a killed server loses nothing the kernel holds); little memory, so
  // that many tests may run at once.
  const std::string ping = conninfo() + " connect_timeout=2";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    postmaster_ = spawn(
        {bin_ + "/postgres", "-D", (own_ / "data").string(), "-c", "listen_addresses=", "-k", (own_ / "sock").string(),
         "-c", durable_ ? "fsync=on" : "fsync=off", "-c", "shared_buffers=16MB", "-c", "max_connections=40"},
        folder_ / "server.log", true);
    if (postmaster_ <= 0) return false;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(postmaster_, &status, WNOHANG) == postmaster_) {
        // The old server's processes still hold its memory: try again when they are gone.
        postmaster_ = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        break;
      }
      if (PQping(ping.c_str()) == PQPING_OK) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  stop_now();
  return false;
}

void PgCluster::stop_now() {
  if (postmaster_ <= 0) return;
  // SIGQUIT: the immediate shutdown, no checkpoint, as a crash leaves it.
  ::kill(postmaster_, SIGQUIT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (::waitpid(postmaster_, &status, WNOHANG) != postmaster_) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(postmaster_, SIGKILL);
      ::waitpid(postmaster_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  postmaster_ = 0;
  // Its backends end as they see the postmaster gone; a new one waits for them (start()).
}

pid_t PgCluster::postmaster_pid() const { return postmaster_; }

std::string PgCluster::log_tail(std::size_t bytes) const {
  const std::string log = read_all(folder_ / "server.log");
  return log.size() > bytes ? log.substr(log.size() - bytes) : log;
}

std::string PgCluster::conninfo(const std::string& database) const {
  return "host=" + (own_ / "sock").string() + " port=5432 user=morbi dbname=" + database;
}

std::string PgCluster::fresh_database(const std::string& name) {
  PGconn* conn = PQconnectdb(conninfo().c_str());
  const std::string sql = "CREATE DATABASE " + name;
  PGresult* result = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
  const bool made = result && PQresultStatus(result) == PGRES_COMMAND_OK;
  const std::string why = made ? "" : PQerrorMessage(conn);
  PQclear(result);
  PQfinish(conn);
  if (!made) throw std::runtime_error("cannot make the database " + name + ": " + why);
  return conninfo(name);
}

}  // namespace morbi::test
