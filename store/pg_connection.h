// One PostgreSQL connection through libpq's C API, with every wait capped: the connection
// itself, each statement, a lock waited for, a transaction left open.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace morbi::store {

/// What went wrong with the database, in libpq's words; `sqlstate` is PostgreSQL's five-letter
/// code when the server gave one ("" when the connection itself failed).
class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& what, std::string sqlstate = {})
      : std::runtime_error(what), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

/// The rows of a statement, as text.
class PgRows {
 public:
  explicit PgRows(pg_result* result);
  int count() const;
  bool is_null(int row, int column) const;
  std::string_view text(int row, int column) const;
  std::int64_t integer(int row, int column) const;
  float real(int row, int column) const;

 private:
  std::shared_ptr<pg_result> result_;
};

/// How long the database may take before the store gives up.
struct Waits {
  std::chrono::seconds connect{10};
  std::chrono::milliseconds statement{10000};
  std::chrono::milliseconds lock{5000};
  std::chrono::milliseconds idle_in_transaction{30000};
};

/// A statement's parameter: text as PostgreSQL reads it, or NULL.
using Param = std::optional<std::string>;

class PgConnection {
 public:
  /// Connects by a connection string (a postgresql:// URI or key=value words); throws
  /// StoreError with libpq's reason.
  explicit PgConnection(const std::string& conninfo, const Waits& waits = {});
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Runs one or more statements without parameters.
  PgRows exec(std::string_view sql);
  /// Runs one statement with $1, $2, … as text parameters.
  PgRows exec(const std::string& sql, const std::vector<Param>& params);
  /// Whether the connection still stands (as far as libpq knows without asking).
  bool open() const;
  /// The process of the server that serves this connection.
  int server_pid() const;
  pg_conn* raw() const { return conn_; }

 private:
  pg_conn* conn_ = nullptr;
};

/// A transaction that rolls back unless committed (a lost connection rolls it back anyway).
class Transaction {
 public:
  explicit Transaction(PgConnection& db);
  ~Transaction();
  void commit();

 private:
  PgConnection& db_;
  bool done_ = false;
};

/// Bytes as PostgreSQL's bytea hex input ("\\x41ff"), and back from its hex output.
std::string bytea_text(std::string_view bytes);
std::string bytes_of_bytea(std::string_view hex);
/// A float as text that reads back as the same float (the shortest such).
std::string real_text(float value);

}  // namespace morbi::store
