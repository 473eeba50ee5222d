#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace morbi {
namespace {

std::string reason(int error_number) { return std::strerror(error_number); }

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path.string() + " (" + reason(errno) + ")";
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path.string() + " (" + reason(errno) + ")";
    return std::nullopt;
  }
  return bytes.str();
}

}  // namespace morbi
