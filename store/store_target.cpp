// Checking `--store`: a connection string on the command line only without a password, a
// connection file only when no other account can read or change it.
#include "store/store_target.h"

#include <memory>
#include <system_error>

#include <libpq-fe.h>
#include <unistd.h>

#include "platform/descriptors.h"
#include "platform/files.h"

namespace morbi::store {
namespace {

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool is_uri(std::string_view text) { return starts_with(text, "postgresql://") || starts_with(text, "postgres://"); }

// libpq's own reading of a connection string: "" when it reads, else its reason. `secret`
// tells whether the string sets a password.
std::string parse(const std::string& conninfo, bool& secret) {
  char* message = nullptr;
  std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfoParse(conninfo.c_str(), &message),
                                                                       PQconninfoFree);
  if (!options) {
    std::string why = message ? message : "no memory";
    PQfreemem(message);
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return why.empty() ? "not a connection string" : why;
  }
  secret = false;
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
    const std::string_view key = option->keyword;
    if ((key == "password" || key == "sslpassword") && option->val && *option->val) secret = true;
  }
  return {};
}

StoreTarget refused(std::string why) { return {{}, std::move(why)}; }

StoreTarget from_file(const std::string& path) {
  const std::string named = "the store's connection file " + path;
  std::error_code ec;
  platform::OpenRules rules;
  rules.largest = kLargestStoreFile;
  rules.others_files = true;  // opened to say whose it is: only the server's own is taken
  platform::CheckedFile file = platform::open_checked(path, rules, ec);
  platform::OwnedFd fd(file.fd);
  if (ec) return refused(named + " is refused: " + ec.message());
  if (fd.fd < 0) return refused(named + " does not exist (--store takes a postgresql:// URI or such a file)");
  if (file.status.st_uid != ::geteuid())
    return refused(named + " is another account's: it must be the server's own (chown it)");
  if ((file.status.st_mode & 077) != 0)
    return refused(named + " may be read or written by other accounts: it must be mode 0600 (chmod 600 " + path + ")");
  std::string bytes;
  if (!platform::read_whole(fd.fd, bytes, kLargestStoreFile, ec))
    return refused(named + " is refused: " + ec.message());
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ')) bytes.pop_back();
  if (bytes.empty()) return refused(named + " is empty: it holds one connection string");
  if (bytes.find_first_of("\r\n") != std::string::npos)
    return refused(named + " holds more than one line: it holds one connection string");
  bool secret = false;
  // libpq's reason may quote the string, and the file's string may hold a password: not told.
  if (!parse(bytes, secret).empty()) return refused(named + " holds no connection string libpq reads");
  return {bytes, {}};
}

}  // namespace

StoreTarget store_target(std::string_view argument) {
  const std::string text(argument);
  if (text.empty()) return refused("--store needs a postgresql:// URI or the path of a connection file");
  const bool words = !is_uri(text) && text.find('=') != std::string::npos && text[0] != '/' && text[0] != '.';
  if (!is_uri(text) && !words) return from_file(text);
  bool secret = false;
  const std::string why = parse(text, secret);
  if (!why.empty()) return refused("--store: " + why);
  if (secret)
    return refused(
        "--store: a password on the command line can be read by every account on this machine; put the "
        "connection string in a file of mode 0600 and pass its path, or the password in ~/.pgpass");
  return {text, {}};
}

}  // namespace morbi::store
