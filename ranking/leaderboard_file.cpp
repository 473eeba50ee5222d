// The leaderboard file `graduor`: twenty records of a quoted name, a comma and the points.
//
// The file is the players' history, so nothing in it is ever lost: every save reads the file
// as it is now and places this run's results into it under a lock, so games sharing the file
// keep each other's results; a damaged file is copied aside (once) before it is saved over; a
// reset keeps a copy of what it wipes; a save that fails is told on the screen and in the log,
// and its results are tried again at the next save.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "console/float_text.h"
#include "console/item_file.h"
#include "ranking/board_merge.h"
#include "ranking/leaderboard.h"

namespace morbi {
namespace {

constexpr std::size_t kPlaces = 20;
constexpr std::string_view kEmptyName = "       ";  // seven blanks, as a reset writes them
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whole points as plain digits; other values in the shortest decimal form that reads back as
// the same float, without a zero before the point (".5", "-.25"), as the game prints numbers.
std::string points_text(float points) {
  if (points == 0) return "0";  // also for -0, which is not a negative value
  std::string text = float_to_fixed(points);
  if (text.starts_with("0.")) text.erase(0, 1);
  else if (text.starts_with("-0.")) text.erase(1, 1);
  return text;
}

// One line of the file as a record: exactly a name item and a number item. A name that holds a
// double quote (text after its closing quote, or an unquoted name with one) is no record: it
// could not be written back as the same name.
std::optional<LeaderboardEntry> parse_record(std::string_view line) {
  ItemReader items{std::string(line)};
  const std::optional<Item> name = items.next();
  const std::optional<Item> points = items.next();
  if (!name || !points || points->quoted || !items.at_end()) return std::nullopt;
  if (!name->clean || name->text.find('"') != std::string::npos) return std::nullopt;
  const std::optional<float> value = parse_number(points->text);
  if (!value) return std::nullopt;
  return LeaderboardEntry{name->text, *value};
}

}  // namespace

void reset_entries(Leaderboard& board) {
  for (LeaderboardEntry& entry : board.entries) entry = {std::string(kEmptyName), 0};
}

std::string board_bytes(const Leaderboard& board) {
  std::string out;
  for (const LeaderboardEntry& entry : board.entries) append_record(out, entry.name, points_text(entry.points));
  return out;
}

std::string reset_bytes() {
  std::string out;
  for (std::size_t i = 0; i < kPlaces; ++i) append_record(out, kEmptyName, "0");
  return out;
}

// Reads the records in file order; blank lines are skipped, bad lines noted and left out.
FileDamage read_board(std::string_view bytes, Leaderboard& board) {
  FileDamage damage;
  reset_entries(board);
  // A file saved by an editor that marks its text as UTF-8 starts with the mark.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::size_t start = 0;
  int line_no = 0;
  while (start < bytes.size()) {
    // CR LF, LF alone and CR alone each end a line.
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++line_no;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const std::optional<LeaderboardEntry> record = parse_record(line);
    if (!record) {
      if (damage.bad++ == 0) {
        damage.first_bad_line = line_no;
        // A long line is cut, so the report stays one readable line.
        damage.first_bad_text = std::string(line.substr(0, 60)) + (line.size() > 60 ? "..." : "");
      }
      continue;
    }
    if (damage.good == kPlaces) {
      damage.too_many = true;
      continue;
    }
    board.entries[damage.good++] = *record;
  }
  return damage;
}

std::string describe(const FileDamage& damage) {
  std::string what;
  if (damage.bad > 0) {
    what = "line " + std::to_string(damage.first_bad_line) + " is not a record of a quoted name and points (\"" +
           damage.first_bad_text + "\")";
    if (damage.bad > 1) what += " and " + std::to_string(damage.bad - 1) + " more lines are not either";
  } else if (damage.too_many) {
    what = "it holds more than 20 records";
  } else {
    what = "it holds only " + std::to_string(damage.good) + " of the 20 records";
  }
  if (damage.too_many && damage.bad > 0) what += ", and more than 20 records";
  return what;
}

namespace {

// The failure in the game's own words, short enough for the row under the table.
std::string reason_in_italian(FileFault fault) {
  switch (fault) {
    case FileFault::NoSpace: return "disco pieno";
    case FileFault::NoAccess: return "accesso negato";
    case FileFault::ReadOnly: return "protetto da scrittura";
    case FileFault::LinkLoop: return "collegamento circolare";
    case FileFault::NotAFile: return "non e' un file";
    case FileFault::NameTooLong: return "nome troppo lungo";
    case FileFault::NoFolder: return "cartella mancante";
    case FileFault::UnsafeLink: return "collegamento non sicuro";
    case FileFault::TooLarge: return "file troppo grande";
    case FileFault::Busy: return "classifica occupata";
    case FileFault::None:
    case FileFault::Other: break;
  }
  return "errore del disco";
}

// Why the board is rewritten where it is, as the log says it after the board's name.
std::string_view in_place_reason(InPlaceWhy why) {
  switch (why) {
    case InPlaceWhy::HardLinked: return " is hard-linked, so it is rewritten in place to keep its other names";
    case InPlaceWhy::OthersFile: return " is another account's, so it is rewritten in place to keep its owner";
    case InPlaceWhy::OthersGroup:
      return " has a group this account is not in, so it is rewritten in place to keep its group";
    case InPlaceWhy::FolderRefuses: break;
  }
  return "'s folder takes no new file, so it is rewritten in place";
}

// What a save or a reset says besides a failure: a lock not had, a rewrite in place (once).
void report_how(Console& con, Ranking& ranking, const FileUpdate& update, std::string_view what) {
  const std::string path = con.data_file_location(ranking.board_file);
  if (update.lock_missed)
    con.report("the disk of " + path + " takes no locks; the leaderboard is " + std::string(what) + " without one");
  if (update.in_place && !ranking.told_in_place) {
    ranking.told_in_place = true;
    con.report(path + std::string(in_place_reason(update.in_place_why)));
  }
}

void fail(Console& con, Ranking& ranking, const FileUpdate& update, std::string_view what, bool copy_failed) {
  con.report("the leaderboard is not " + std::string(what) + ": " + update.detail + "; " +
             con.data_file_location(ranking.board_file) + " is left as it was");
  ranking.file_warning = copy_failed ? "copia di riserva non riuscita" : reason_in_italian(update.fault);
}

std::string damage_line(const std::string& path, const FileDamage& damage) {
  std::string line = "the leaderboard " + path + " is damaged: " + describe(damage) + "; kept " +
                     std::to_string(damage.good) + (damage.good == 1 ? " record" : " records") + " in file order";
  if (damage.good < kPlaces) line += ", the other places are empty";
  return line;
}

}  // namespace

namespace {

// Results an earlier game could not save: placed on the board in play, and saved with this
// game's own at the next save.
void take_kept_results(Console& con, Ranking& ranking) {
  for (const KeptResults& kept : con.kept_unsaved(ranking.board_file)) {
    Leaderboard records;
    const FileDamage damage = read_board(kept.bytes, records);
    for (std::size_t i = 0; i < damage.good; ++i) {
      const LeaderboardEntry& result = records.entries[i];
      if (result.points >= 1 && place_entry(ranking.board, result)) ranking.unsaved_results.push_back(result);
    }
    ranking.kept_files.push_back(kept.where);
    con.report("the results an earlier game kept in " + kept.where + " are placed on the leaderboard " +
               con.data_file_location(ranking.board_file) + " at the next save");
  }
}

std::string results_bytes(const std::vector<LeaderboardEntry>& results) {
  std::string out;
  for (const LeaderboardEntry& result : results) append_record(out, result.name, points_text(result.points));
  return out;
}

std::string results_named(const std::vector<LeaderboardEntry>& results) {
  std::string names;
  for (const LeaderboardEntry& result : results)
    names += (names.empty() ? "" : ", ") + result.name + " " + points_text(result.points);
  return names;
}

// The board as the file holds it at start-up.
void load_board_file(Console& con, Ranking& ranking) {
  const std::string path = con.data_file_location(ranking.board_file);
  reset_entries(ranking.board);
  ranking.board_writable = true;
  std::optional<FileDamage> damage;  // set when the file was read
  const std::string stamp = con.timestamp();
  const FileUpdate update = con.update_data_file(ranking.board_file, [&](const std::optional<std::string>& current) {
    FileChange change;
    if (!current) return change;  // the first save creates it
    damage = read_board(*current, ranking.board);
    // A damaged file: keep its bytes in a copy before any save can replace it.
    if (damage->damaged()) change.copy = AsideCopy{"bad", stamp, true};
    return change;
  });
  if (!damage) {
    if (!update.ok) {
      ranking.board_writable = false;
      con.report("cannot read the leaderboard: " + update.detail +
                 "; playing with an empty leaderboard that will not be saved over it");
    }
    return;
  }
  if (!damage->damaged()) return;
  std::string line = damage_line(path, *damage);
  if (update.copy_made) {
    line += "; the file as it was is copied to " + update.copy;
  } else if (update.ok) {
    line += "; the same file was copied to " + update.copy + " before";
  } else {
    ranking.board_writable = false;
    line += "; it could not be copied aside (" + update.detail + "), so it will not be saved over";
  }
  con.report(line);
}

}  // namespace

void load_leaderboard(Console& con, Ranking& ranking) {
  load_board_file(con, ranking);
  take_kept_results(con, ranking);
}

void save_leaderboard(Console& con, Ranking& ranking) {
  ranking.file_warning.clear();
  const std::string path = con.data_file_location(ranking.board_file);
  const std::string stamp = con.timestamp();
  std::optional<MergedBoard> merged;
  bool copy_wanted = false;
  const FileUpdate update = con.update_data_file(ranking.board_file, [&](const std::optional<std::string>& current) {
    merged = merge_results(current, ranking.board, ranking.place, ranking.unsaved_results);
    FileChange change;
    change.bytes = merged->bytes;
    copy_wanted = current && merged->damage.damaged();
    if (copy_wanted) change.copy = AsideCopy{"bad", stamp, true};
    return change;
  });
  if (!update.ok) {
    fail(con, ranking, update, "saved", copy_wanted && update.copy.empty());
    return;
  }
  report_how(con, ranking, update, "saved");
  // Damage new since start-up (start-up has told of the rest).
  if (copy_wanted && update.copy_made)
    con.report(damage_line(path, merged->damage) + "; the file as it was is copied to " + update.copy);
  // What the table shows is what the file holds now, other games' results included.
  ranking.board = merged->board;
  ranking.place = merged->place;
  ranking.unsaved_results.clear();
  for (const std::string& kept : ranking.kept_files) con.forget_kept(kept);
  ranking.kept_files.clear();
}

void retry_unsaved_results(Console& con, Ranking& ranking) {
  if (!ranking.unsaved_results.empty()) save_leaderboard(con, ranking);
}

void keep_unsaved_results(Console& con, Ranking& ranking) {
  retry_unsaved_results(con, ranking);
  if (ranking.unsaved_results.empty()) return;
  const std::string path = con.data_file_location(ranking.board_file);
  std::string why;
  const std::string where =
      con.keep_unsaved(ranking.board_file, con.timestamp(), results_bytes(ranking.unsaved_results), &why);
  const std::string results = "the results not saved in " + path + " (" + results_named(ranking.unsaved_results) + ")";
  if (where.empty()) {
    con.report(results + " could not be kept: " + why);
    return;
  }
  con.report(results + " are kept in " + where + "; the next game places them on the leaderboard");
  // The new file holds what the older ones held.
  for (const std::string& kept : ranking.kept_files) con.forget_kept(kept);
  ranking.kept_files.clear();
  ranking.unsaved_results.clear();
}

void reset_leaderboard_file(Console& con, Ranking& ranking) {
  ranking.file_warning.clear();
  const std::string stamp = con.timestamp();
  bool copy_wanted = false;
  const FileUpdate update = con.update_data_file(ranking.board_file, [&](const std::optional<std::string>& current) {
    FileChange change;
    change.bytes = reset_bytes();
    // What the reset wipes is kept beside it; a board already empty wipes nothing.
    copy_wanted = current && *current != *change.bytes;
    if (copy_wanted) change.copy = AsideCopy{"before-reset", stamp, false};
    return change;
  });
  if (!update.ok) {
    fail(con, ranking, update, "reset", copy_wanted && update.copy.empty());
    return;
  }
  report_how(con, ranking, update, "reset");
  if (update.copy_made)
    con.report("the leaderboard " + con.data_file_location(ranking.board_file) +
               " is reset; the file as it was is kept as " + update.copy);
}

}  // namespace morbi
