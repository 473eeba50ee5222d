// The store's schema as versioned SQL files, built into the program (store/migrations/).
#pragma once

#include <string_view>
#include <vector>

namespace morbi::store {

struct Migration {
  int version;            // the file's number: 1, 2, … with none missing
  std::string_view file;  // its name, as the schema_version table records it
  std::string_view sql;   // run in one transaction with the others applied at the same start
};

/// Every migration, oldest first.
const std::vector<Migration>& migrations();

}  // namespace morbi::store
