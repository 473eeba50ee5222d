// Which database the class server keeps its board in: `--store` names it by a connection
// string or by a file holding one. A password never goes on the command line, where every
// account on the machine can read it (ps, /proc): in the file, or in ~/.pgpass.
#pragma once

#include <string>
#include <string_view>

namespace morbi::store {

struct StoreTarget {
  std::string conninfo;  // what libpq connects with
  std::string error;     // why the argument is refused, in one line; "" when it is not
  bool ok() const { return error.empty(); }
};

/// The connection files hold one connection string: a few hundred bytes at most.
inline constexpr std::size_t kLargestStoreFile = 4096;

/// `--store ARGUMENT`: a postgresql:// (or postgres://) URI, or libpq's key=value words, taken
/// as they stand when they hold no password; otherwise the path of a file holding the
/// connection string, taken only when it is a regular file of this account's own that no
/// other account may read or write (mode 0600 or stricter), at most kLargestStoreFile bytes.
StoreTarget store_target(std::string_view argument);

}  // namespace morbi::store
