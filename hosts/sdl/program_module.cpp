#include "hosts/sdl/program_module.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/descriptors.h"
#include "platform/files.h"

namespace morbi {

namespace fs = std::filesystem;

fs::path module_beside(const fs::path& program_dir, const std::string& file) {
  return program_dir.parent_path() / "lib" / "morbilantesca" / file;
}

fs::path program_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

void* module_entry(const fs::path& path, const char* symbol) {
  const std::string named = "the module " + path.string();
  platform::OpenRules rules;
  rules.largest = std::size_t{256} << 20;  // far more than any module of ours
  std::error_code ec;
  platform::CheckedFile opened = platform::open_checked(path, rules, ec);
  platform::OwnedFd fd(opened.fd);
  if (ec) throw std::runtime_error(named + " cannot be opened: " + ec.message());
  if (fd.fd < 0) throw std::runtime_error(named + " is not there (it is installed with the game)");
  // Code runs as the player: a module that another account could have changed is not run.
  if ((opened.status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw std::runtime_error(named + " is refused: accounts other than its owner may write it");
  // The descriptor's own name loads the very file checked, whatever is put at the path since.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd.fd);
  void* module = ::dlopen(by_descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    throw std::runtime_error(named + " cannot be loaded: " + (why ? why : "the system does not say why"));
  }
  void* entry = ::dlsym(module, symbol);
  if (!entry) throw std::runtime_error(named + " has no entry " + symbol + " (it is not this game's)");
  return entry;  // the module is never closed: what it made lives until the process ends
}

}  // namespace morbi
