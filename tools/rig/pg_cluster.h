// A PostgreSQL server of the test's own: a cluster made with initdb in a temporary folder,
// listening on a Unix socket there and nowhere else, run by an ordinary account. When the
// tests run as root, the cluster's account is a throwaway one (a free user id, named for
// PostgreSQL's tools by nss_wrapper from a passwd file in the folder), so nothing of the
// machine's accounts is touched. Without PostgreSQL's programs the tests that need it skip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace morbi::test {

class PgCluster {
 public:
  /// Makes and starts the cluster; skip_reason() says why not when it cannot. Without
  /// `durable`, fsync is off (the tests'); with it, a commit waits for the disk, as a real
  /// server's does (the benchmark's).
  explicit PgCluster(bool durable = false);
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  /// Why there can be no cluster on this machine: PostgreSQL's programs, or what runs them as an
  /// ordinary account, are missing ("" when they are there). A test skips then.
  const std::string& skip_reason() const { return skip_reason_; }
  /// Why the cluster, with every program there, did not start ("" when it runs). A test fails then.
  const std::string& failure() const { return failure_; }
  /// A connection string for a database of the cluster ("postgres" is there from the start).
  std::string conninfo(const std::string& database = "postgres") const;
  /// A new empty database; its connection string.
  std::string fresh_database(const std::string& name);

  /// The server stopped at once, as a crash would (no checkpoint: recovery at the next start).
  void stop_now();
  /// Starts the stopped server again (waiting, within a minute, for the old one's processes
  /// to be gone); false when it did not start.
  bool start();
  /// The postmaster's process id, 0 when it is not running.
  pid_t postmaster_pid() const;
  /// The server's log so far (its last `bytes`), for a failing test's message.
  std::string log_tail(std::size_t bytes = 4000) const;

 private:
  void command_line(const std::vector<std::string>& argv, std::vector<std::string>& line,
                    std::vector<std::string>& env) const;
  pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& out, bool append) const;
  int run(const std::vector<std::string>& argv, int seconds, std::string* output = nullptr) const;
  bool make();

  std::string skip_reason_;
  std::string failure_;
  std::filesystem::path folder_;  // root's (or this account's), 0711
  std::filesystem::path own_;     // the cluster account's, 0700: data/, sock/, log
  std::string bin_;
  std::string nss_wrapper_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool as_root_ = false;
  pid_t postmaster_ = 0;
  bool durable_ = false;
};

}  // namespace morbi::test
