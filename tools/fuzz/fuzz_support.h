// Shared pieces of the fuzz targets: a private scratch folder per fuzzing process, and a script
// host with a console whose picture and data folders are that scratch folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/program_state.h"
#include "console/console.h"
#include "hosts/script/script_host.h"

namespace morbi::fuzz {

/// A folder of this process under the temporary folder, made once and reused for every input.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("morbi-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

/// Empties the scratch folder, so what one input left (copies set aside) cannot slow the next.
inline void clear_scratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_dir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

/// Drops what the program reports on std::cerr (sanitizer reports still reach the terminal).
inline void quiet_reports() { std::cerr.rdbuf(nullptr); }

/// Writes the bytes as the file `name` in the scratch folder.
inline void write_scratch_file(std::string_view name, std::string_view bytes) {
  std::ofstream out(scratch_dir() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A script host, console and program state looking for every file in the scratch folder.
struct Machine {
  explicit Machine(std::vector<std::string> keys = {}) : host(options(std::move(keys))), con(host), p(con) {}

  ScriptHost host;
  Console con;
  Program p;

 private:
  static ScriptOptions options(std::vector<std::string> keys) {
    ScriptOptions o;
    o.keys = std::move(keys);
    o.places = platform::FilePlaces{{scratch_dir()}, scratch_dir()};
    o.keep_tones = true;
    return o;
  }
};

/// Reads the fuzz input front to back; past the end every read gives 0.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
  int number(int low, int high) {
    const int span = high - low + 1;
    const int raw = byte() | (byte() << 8);
    return low + raw % span;
  }
  std::string_view rest() {
    std::string_view r(reinterpret_cast<const char*>(data_) + position_, size_ - position_);
    position_ = size_;
    return r;
  }
  bool empty() const { return position_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace morbi::fuzz
