// A PostgreSQL of the scale test's own, held for as long as the test keeps this program's input
// open: the same cluster the store's tests start (a temporary folder, a Unix socket, an
// ordinary account), made here so that a script can use it.
//
//   morbilantesca-pg-hold DATABASE [--durable]
//
// Prints "conninfo <connection string>" once the database is made; the end of its input stops
// the server and removes the cluster. Exit status 77 (with the reason on the error stream) when
// the machine lacks PostgreSQL's programs. With --durable a commit waits for the disk, as a real
// server's does (the benchmark's); without, fsync is off (the test's).
#include <iostream>
#include <limits>
#include <string>

#include "tools/rig/pg_cluster.h"

int main(int argc, char** argv) {
  const bool durable = argc == 3 && std::string(argv[2]) == "--durable";
  if (argc != 2 && !durable) {
    std::cerr << "usage: morbilantesca-pg-hold DATABASE [--durable]\n";
    return 2;
  }
  morbi::test::PgCluster cluster(durable);
  if (!cluster.skip_reason().empty()) {
    std::cerr << cluster.skip_reason() << "\n";
    return 77;
  }
  if (!cluster.failure().empty()) {
    std::cerr << cluster.failure() << "\n";
    return 1;
  }
  try {
    std::cout << "conninfo " << cluster.fresh_database(argv[1]) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n" << cluster.log_tail() << "\n";
    return 1;
  }
  // Held until the test closes the input (or ends: the input closes with it).
  std::cin.ignore(std::numeric_limits<std::streamsize>::max());
  return 0;
}
