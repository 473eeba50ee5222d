#include "tests/support/rig.h"

namespace morbi::test {

std::string reports_since(const ScriptHost& host, std::size_t from) {
  std::string lines;
  for (std::size_t i = from; i < host.reports().size(); ++i) lines += host.reports()[i] + "\n";
  return lines;
}

}  // namespace morbi::test
