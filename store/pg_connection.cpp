// The store's connection to PostgreSQL: libpq, text parameters and results, capped waits.
#include "store/pg_connection.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include <libpq-fe.h>

namespace morbi::store {
namespace {

// libpq's messages end in a newline; the store's are one line.
std::string one_line(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text.empty() ? "the database gave no reason" : text;
}

std::string millis(std::chrono::milliseconds wait) { return std::to_string(wait.count()) + "ms"; }

// Takes over `result`: on success the returned PgRows owns it, on failure it is cleared here
// before the throw.
PgRows checked(pg_conn* conn, pg_result* result) {
  if (!result) throw StoreError("the database did not answer: " + one_line(PQerrorMessage(conn)));
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgRows(result);
  // The state and the message belong to the result, so both are copied before PQclear. The state
  // is null when the error came from libpq and not from the server.
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  std::string what = one_line(PQresultErrorMessage(result));
  std::string code = state ? state : "";
  PQclear(result);
  throw StoreError(what, code);
}

}  // namespace

// Copies of a PgRows share one result, and the last to go clears it. Views from `text` point into
// that result, so they must not outlive every copy.
PgRows::PgRows(pg_result* result) : result_(result, PQclear) {}
int PgRows::count() const { return PQntuples(result_.get()); }
bool PgRows::is_null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
// A NULL reads as empty text here; only `is_null` tells the two apart.
std::string_view PgRows::text(int row, int column) const {
  return {PQgetvalue(result_.get(), row, column), static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

std::int64_t PgRows::integer(int row, int column) const {
  const std::string_view value = text(row, column);
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be digits with an optional minus. A NULL or empty value fails too, so a
  // column that may be NULL needs `is_null` first.
  if (ec != std::errc{} || end != value.data() + value.size())
    throw StoreError("the database gave \"" + std::string(value) + "\" where a whole number belongs");
  return number;
}

float PgRows::real(int row, int column) const {
  // strtof needs a terminating zero, which a view does not promise, hence the copy.
  const std::string value(text(row, column));
  char* end = nullptr;
  const float number = std::strtof(value.c_str(), &end);
  if (value.empty() || *end != '\0') throw StoreError("the database gave \"" + value + "\" where points belong");
  return number;
}

PgConnection::PgConnection(const std::string& conninfo, const Waits& waits) {
  // The store's own settings come first, so that the connection string's win where it sets
  // the same: a connect timeout, and keepalives and a user timeout that notice a dead peer.
  const std::string connect = std::to_string(waits.connect.count());
  // Keys and values pair up by position, and both lists end with a null; a setting added to one
  // needs its value at the same index in the other.
  const char* keys[] = {"connect_timeout",     "keepalives",       "keepalives_idle",
                        "keepalives_interval", "keepalives_count", "tcp_user_timeout",
                        "application_name",    "dbname",           nullptr};
  const char* values[] = {connect.c_str(),  "1",    "5", "2", "3", "10000", "morbilantesca-class",
                          conninfo.c_str(), nullptr};
  // The 1 lets libpq expand `dbname` as a full connection string; its settings override only the
  // keys listed before it, so `dbname` must stay last.
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_) throw StoreError("no memory for a database connection");
  // A failed connection still returns an object that must be finished. Its message lives inside
  // it, so it is copied first.
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string why = one_line(PQerrorMessage(conn_));
    PQfinish(conn_);
    conn_ = nullptr;
    throw StoreError("cannot connect to the database: " + why);
  }
  // The server's own limits on a statement, a lock and an idle transaction, which no
  // connection string loosens, and the text forms the store reads and writes.
  try {
    // set_config is used because SET takes no $1 parameters; `false` makes each setting last for
    // the session, not just the transaction. The hex output is the form `bytes_of_bytea` reads.
    exec(
        "SELECT set_config('statement_timeout', $1, false), set_config('lock_timeout', $2, false), "
        "set_config('idle_in_transaction_session_timeout', $3, false), set_config('extra_float_digits', '1', false), "
        "set_config('bytea_output', 'hex', false), set_config('client_encoding', 'UTF8', false), "
        "set_config('client_min_messages', 'warning', false)",
        {millis(waits.statement), millis(waits.lock), millis(waits.idle_in_transaction)});
  } catch (...) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    PQfinish(conn_);
    conn_ = nullptr;
    throw;
  }
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

// Several statements in one string give back only the last one's result. The copy supplies the
// terminating zero PQexec needs.
PgRows PgConnection::exec(std::string_view sql) { return checked(conn_, PQexec(conn_, std::string(sql).c_str())); }

PgRows PgConnection::exec(const std::string& sql, const std::vector<Param>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // A null pointer is sent as SQL NULL, while an empty string stays an empty string. The pointers
  // borrow from `params`, which outlives the call.
  for (const Param& param : params) values.push_back(param ? param->c_str() : nullptr);
  // With no types given, the server infers each parameter's type from the statement; the final 0
  // asks for results as text, as PgRows expects.
  return checked(conn_, PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0));
}

bool PgConnection::open() const { return PQstatus(conn_) == CONNECTION_OK; }
int PgConnection::server_pid() const { return PQbackendPID(conn_); }

Transaction::Transaction(PgConnection& db) : db_(db) { db_.exec("BEGIN"); }

Transaction::~Transaction() {
  // After `commit` was tried, or on a dead connection, there is nothing to send. StoreError is
  // caught below because an exception leaving a destructor would end the program.
  if (done_ || !db_.open()) return;
  try {
    db_.exec("ROLLBACK");
  } catch (const StoreError&) {
    // The connection went while rolling back: the server rolls the transaction back itself.
  }
}

void Transaction::commit() {
  // Set before the COMMIT, so that when it throws the destructor does not follow it with a
  // ROLLBACK.
  done_ = true;
  db_.exec("COMMIT");
}

std::string bytea_text(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text = "\\x";
  // Unsigned, so that bytes from 128 up do not become negative indexes: 0x4a gives digits 4 and
  // 10, written "4a".
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

std::string bytes_of_bytea(std::string_view hex) {
  // The prefix is two characters long, so an even total means whole pairs of digits; "\x" alone
  // gives an empty string.
  if (hex.substr(0, 2) != "\\x" || hex.size() % 2 != 0) throw StoreError("the database gave a name not in hex");
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw StoreError("the database gave a name not in hex");
  };
  std::string bytes;
  // Each pair is one byte, high digit first: "4a" is 4 * 16 + 10 = 74.
  for (std::size_t i = 2; i < hex.size(); i += 2) bytes += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return bytes;
}

std::string real_text(float value) {
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, such
  // as "0.1" for 0.1f, whatever the locale.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc{} ? std::string(text, end) : "NaN";
}

}  // namespace morbi::store
