#include "hosts/sdl/settings_file.h"

#include <charconv>
#include <ctime>
#include <ostream>
#include <sstream>
#include <system_error>

#include "platform/aside_copies.h"
#include "platform/files.h"
#include "platform/locked_replace.h"

#include <sys/stat.h>
#include <unistd.h>

namespace morbi {
namespace {
namespace fs = std::filesystem;

constexpr int kLargestSide = 65535;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool parse_side(std::string_view v, int& out) {
  int n = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || error != std::errc{} || end != v.data() + v.size() || n < 1 || n > kLargestSide) return false;
  out = n;
  return true;
}

bool parse_yes_no(std::string_view v, bool& out) {
  if (v == "yes") out = true;
  else if (v == "no") out = false;
  else return false;
  return true;
}

// The local time as a set-aside file's name ends with it: "YYYYMMDD-HHMMSS".
std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "0";
  if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

}  // namespace

fs::path settings_path(std::string_view xdg_config_home, std::string_view home) {
  // A relative $XDG_CONFIG_HOME is not to be used, as with any base folder of that kind.
  if (!xdg_config_home.empty() && fs::path(xdg_config_home).is_absolute())
    return fs::path(xdg_config_home) / "morbilantesca" / "settings.ini";
  if (!home.empty()) return fs::path(home) / ".config" / "morbilantesca" / "settings.ini";
  return {};
}

std::optional<Settings> parse_settings(std::string_view text, std::string& problem) {
  Settings s;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') ||
        static_cast<unsigned char>(c) >= 0x7F) {
      problem = "it holds bytes that are not text";
      return std::nullopt;
    }
  bool have_width = false, have_height = false;
  std::string section;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    ++number;
    const std::string where = "line " + std::to_string(number);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        problem = where + " is not a [section]";
        return std::nullopt;
      }
      section = std::string(trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem = where + " is not a setting name = value";
      return std::nullopt;
    }
    const std::string_view key = trimmed(line.substr(0, eq));
    const std::string_view value = trimmed(line.substr(eq + 1));
    bool ok = true;
    if (section == "game") {
      if (key == "type-ahead") {
        s.type_ahead = type_ahead_named(value);
        ok = s.type_ahead.has_value();
      } else if (key == "board-reset") {
        ok = value == "ask" || value == "never";
        if (ok) s.ask_board_reset = value == "ask";
      }
    } else if (section != "window") {
      continue;  // settings of other sections, or that this version does not know, are passed over
    } else if (key == "width") ok = have_width = parse_side(value, s.look.width);
    else if (key == "height") ok = have_height = parse_side(value, s.look.height);
    else if (key == "fullscreen") ok = parse_yes_no(value, s.look.fullscreen);
    else if (key == "palette") {
      const std::optional<Palette> palette = palette_named(value);
      ok = palette.has_value();
      if (ok) s.look.palette = *palette;
    } else if (key == "captions") {
      const std::optional<CaptionChoice> captions = caption_choice_named(value);
      ok = s.captions_chosen = captions.has_value();
      if (ok) s.look.captions = *captions;
    } else if (key == "sound") {
      ok = value == "on" || value == "off";
      s.look.silenced = value == "off";
    }
    if (!ok) {
      problem = where + ": " + std::string(key) + " = " + std::string(value) + " is not a value it can have";
      return std::nullopt;
    }
  }
  if (have_width != have_height) {
    problem = "it gives the window's width or height without the other";
    return std::nullopt;
  }
  return s;
}

std::string format_settings(const Settings& s) {
  std::ostringstream out;
  out << "# MORBILANTESCA remembers the window here; it rewrites this file when it ends.\n"
      << "[window]\n";
  const Look& look = s.look;
  if (look.width > 0 && look.height > 0) out << "width = " << look.width << "\nheight = " << look.height << "\n";
  out << "fullscreen = " << (look.fullscreen ? "yes" : "no") << "\n"
      << "palette = " << palette_name(look.palette) << "\n";
  if (s.captions_chosen) out << "captions = " << caption_choice_name(look.captions) << "\n";
  if (look.silenced) out << "sound = off\n";
  if (s.type_ahead || s.ask_board_reset) out << "[game]\n";
  if (s.type_ahead) out << "type-ahead = " << type_ahead_name(*s.type_ahead) << "\n";
  if (s.ask_board_reset) out << "board-reset = " << (*s.ask_board_reset ? "ask" : "never") << "\n";
  return out.str();
}

Settings load_settings(const fs::path& path, std::ostream& errors, bool* save_allowed) {
  if (save_allowed) *save_allowed = true;
  if (path.empty()) return {};
  // The same checks as every data file: a link of another account is not followed, a pipe or
  // a device is not waited on, and no settings file is larger than a few hundred bytes.
  std::error_code ec;
  const std::optional<std::string> text = platform::read_checked(path, platform::OpenRules{}, ec);
  // No file (or a folder on the way that is no folder): nothing remembered yet.
  if (!text && (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)) return {};
  if (!text && platform::refusal_of(ec)) {
    // The player's own file, too large to be settings: renamed aside, never copied, so the
    // settings of this run get a fresh file. Anything else (a link, a pipe, another account's
    // file) is left where it is, and nothing is saved over it.
    const std::string why = ec.message();
    struct stat st {};
    const bool own_file = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    std::optional<fs::path> aside;
    if (own_file && platform::refusal_of(ec) == platform::FileRefusal::TooLarge)
      aside = platform::move_aside(path, "damaged", local_stamp(), ec);
    if (aside)
      errors << "morbilantesca: the settings file " << path.string() << " is no settings file (" << why
             << "); it is set aside as " << aside->string() << " and the defaults are used\n";
    else
      errors << "morbilantesca: cannot read the settings file " << path.string() << " (" << why
             << "); using the defaults, and the settings are not saved over it\n";
    if (save_allowed) *save_allowed = aside.has_value();
    return {};
  }
  if (!text) {
    errors << "morbilantesca: cannot read the settings file " << path.string() << " (" << ec.message()
           << "); using the defaults\n";
    return {};
  }
  std::string problem;
  if (const std::optional<Settings> s = parse_settings(*text, problem)) return *s;

  // The copy replaces whatever has its name, a link included, and is never written through one.
  const std::optional<fs::path> copy = platform::keep_latest_copy(path, "damaged", *text, ec);
  errors << "morbilantesca: the settings file " << path.string() << " is damaged (" << problem
         << "); using the defaults"
         << (copy ? "; a copy is kept as " + copy->string()
                  : std::string(" (no copy could be kept: ") + ec.message() + ")")
         << "\n";
  return {};
}

void save_settings(const fs::path& path, const Settings& settings, std::ostream& errors) {
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // A file of this run's own, made exclusively and renamed over the old one: two games ending
  // at once on a shared account each leave a whole file, and no link is written through.
  if (!platform::replace_atomically(path, format_settings(settings), ec))
    errors << "morbilantesca: cannot save the settings in " << path.string() << " (" << ec.message() << ")\n";
}

}  // namespace morbi
