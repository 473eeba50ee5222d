// A PostgreSQL of the scale test's own, held for as long as the test keeps this program's input
// open: the same cluster the store's tests start (a temporary folder, a Unix socket, an
// ordinary account), made here so that a script can use it.
//
//   morbilantesca-pg-hold DATABASE [--durable]
//
// Prints "conninfo <connection string>" once the database is made, then reads one word a line:
// "stop" stops the server at once, as a crash would, "start" starts it again (each answered with
// "ok" or "failed"), "log" prints the server's log, and the end of the input removes the cluster and ends. Exit status 77 (with
// the reason on the error stream) when the machine lacks PostgreSQL's programs. With --durable a
// commit waits for the disk, as a real server's does (the benchmark's); without, fsync is off.
#include <iostream>
#include <string>

#include "tests/store/pg_cluster.h"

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
  try {
    std::cout << "conninfo " << cluster.fresh_database(argv[1]) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n" << cluster.log_tail() << "\n";
    return 1;
  }
  std::string word;
  while (std::getline(std::cin, word)) {
    if (word == "stop") {
      cluster.stop_now();
      std::cout << "ok" << std::endl;
    } else if (word == "start") {
      std::cout << (cluster.start() ? "ok" : "failed") << std::endl;
    } else if (word == "log") {
      std::cout << cluster.log_tail() << "\nend of log" << std::endl;
    } else {
      std::cout << "failed: no such word" << std::endl;
    }
  }
  return 0;
}
