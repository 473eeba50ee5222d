// Loading, saving and resetting the leaderboard file `graduor` (its text is board_text.cpp's).
//
// The file is the players' history, so nothing in it is ever lost: every save reads the file
// as it is now and places this run's results into it under a lock, so games sharing the file
// keep each other's results; a damaged file is copied aside (once) before it is saved over; a
// reset keeps a copy of what it wipes; a save that fails is told on the screen and in the log,
// and its results are tried again at the next save.
#include <string>
#include <string_view>
#include <vector>

#include "ranking/board_merge.h"
#include "ranking/leaderboard.h"

namespace morbi {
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
void report_how(Console& con, LeaderboardState& leaderboard, const FileUpdate& update, std::string_view what) {
  const std::string path = con.data_file_location(leaderboard.file);
  if (update.lock_missed)
    con.report("the disk of " + path + " takes no locks; the leaderboard is " + std::string(what) + " without one");
  if (update.in_place && !leaderboard.told_in_place) {
    leaderboard.told_in_place = true;
    con.report(path + std::string(in_place_reason(update.in_place_why)));
  }
}

void fail(Console& con, LeaderboardState& leaderboard, const FileUpdate& update, std::string_view what,
          bool copy_failed) {
  con.report("the leaderboard is not " + std::string(what) + ": " + update.detail + "; " +
             con.data_file_location(leaderboard.file) + " is left as it was");
  leaderboard.file_warning = copy_failed ? "copia di riserva non riuscita" : reason_in_italian(update.fault);
}

std::string damage_line(const std::string& path, const FileDamage& damage) {
  std::string line = "the leaderboard " + path + " is damaged: " + describe(damage) + "; kept " +
                     std::to_string(damage.good) + (damage.good == 1 ? " record" : " records") + " in file order";
  if (damage.good < kLeaderboardPlaces) line += ", the other places are empty";
  return line;
}

std::string results_named(const std::vector<LeaderboardEntry>& results) {
  std::string names;
  for (const LeaderboardEntry& result : results)
    names += (names.empty() ? "" : ", ") + result.name + " " + points_text(result.points);
  return names;
}

// Results an earlier game could not save: each placed on the board in play by the rule a fresh
// result meets (a loss takes no place, and a result must beat an entry to find one), and saved
// with this game's own at the next save. A kept file with a line that is no record is left as
// it is, and so is one of more results than a board holds: the save that forgets kept files
// would lose what the reading left out.
void take_kept_results(Console& con, LeaderboardState& leaderboard) {
  const std::string path = con.data_file_location(leaderboard.file);
  for (const KeptResults& kept : con.kept_unsaved(leaderboard.file)) {
    Leaderboard records;
    const FileDamage damage = read_leaderboard(kept.bytes, records);
    if (damage.bad > 0 || damage.too_many) {
      con.report("the results an earlier game kept in " + kept.where + " are not placed: " + describe(damage) +
                 "; the file is left as it is, for a later game");
      continue;
    }
    std::vector<LeaderboardEntry> placed, losses, no_place;
    for (std::size_t i = 0; i < damage.good; ++i) {
      const LeaderboardEntry& result = records.entries[i];
      if (!may_enter_leaderboard(result.points)) {
        losses.push_back(result);
      } else if (place_entry(leaderboard.records, result)) {
        placed.push_back(result);
        leaderboard.unsaved_results.push_back(result);
      } else {
        no_place.push_back(result);
      }
    }
    leaderboard.kept_files.push_back(kept.where);
    std::string line = "of the results an earlier game kept in " + kept.where + ", ";
    line += placed.empty() ? "none is placed"
                           : results_named(placed) + (placed.size() == 1 ? " is" : " are") +
                                 " placed on the leaderboard " + path + " and saved there at the next save";
    if (!no_place.empty())
      line += "; " + results_named(no_place) + (no_place.size() == 1 ? " finds" : " find") +
              " no place, every entry has at least as many points";
    if (!losses.empty())
      line += "; " + results_named(losses) +
              (losses.size() == 1 ? " is a loss, which takes no place" : " are losses, which take no place");
    con.report(line);
  }
}

// The board as the file holds it at start-up.
void load_board_file(Console& con, LeaderboardState& leaderboard) {
  const std::string path = con.data_file_location(leaderboard.file);
  reset_entries(leaderboard.records);
  leaderboard.file_writable = true;
  std::optional<FileDamage> damage;  // set when the file was read
  const std::string stamp = con.timestamp();
  const FileUpdate update = con.update_data_file(leaderboard.file, [&](const std::optional<std::string>& current) {
    FileChange change;
    if (!current) return change;  // the first save creates it
    damage = read_leaderboard(*current, leaderboard.records);
    // A damaged file: keep its bytes in a copy before any save can replace it.
    if (damage->damaged()) change.copy = AsideCopy{"bad", stamp, true};
    return change;
  });
  if (!damage) {
    if (!update.ok) {
      leaderboard.file_writable = false;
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
    leaderboard.file_writable = false;
    line += "; it could not be copied aside (" + update.detail + "), so it will not be saved over";
  }
  con.report(line);
}

}  // namespace

void load_leaderboard(Console& con, LeaderboardState& leaderboard) {
  load_board_file(con, leaderboard);
  take_kept_results(con, leaderboard);
}

void save_leaderboard(Console& con, LeaderboardState& leaderboard) {
  leaderboard.file_warning.clear();
  const std::string path = con.data_file_location(leaderboard.file);
  const std::string stamp = con.timestamp();
  std::optional<MergedBoard> merged;
  bool copy_wanted = false;
  const FileUpdate update = con.update_data_file(leaderboard.file, [&](const std::optional<std::string>& current) {
    merged = merge_results(current, leaderboard.records, leaderboard.place, leaderboard.unsaved_results);
    FileChange change;
    change.bytes = merged->bytes;
    copy_wanted = current && merged->damage.damaged();
    if (copy_wanted) change.copy = AsideCopy{"bad", stamp, true};
    return change;
  });
  if (!update.ok) {
    fail(con, leaderboard, update, "saved", copy_wanted && update.copy.empty());
    return;
  }
  report_how(con, leaderboard, update, "saved");
  // Damage new since start-up (start-up has told of the rest).
  if (copy_wanted && update.copy_made)
    con.report(damage_line(path, merged->damage) + "; the file as it was is copied to " + update.copy);
  // What the table shows is what the file holds now, other games' results included.
  leaderboard.records = merged->board;
  leaderboard.place = merged->place;
  leaderboard.unsaved_results.clear();
  for (const std::string& kept : leaderboard.kept_files) con.forget_kept(kept);
  leaderboard.kept_files.clear();
}

void retry_unsaved_results(Console& con, LeaderboardState& leaderboard) {
  if (!leaderboard.unsaved_results.empty()) save_leaderboard(con, leaderboard);
}

void keep_unsaved_results(Console& con, LeaderboardState& leaderboard) {
  retry_unsaved_results(con, leaderboard);
  if (leaderboard.unsaved_results.empty()) return;
  const std::string path = con.data_file_location(leaderboard.file);
  std::string why;
  const std::string where =
      con.keep_unsaved(leaderboard.file, con.timestamp(), results_bytes(leaderboard.unsaved_results), &why);
  const std::string results =
      "the results not saved in " + path + " (" + results_named(leaderboard.unsaved_results) + ")";
  if (where.empty()) {
    con.report(results + " could not be kept: " + why);
    return;
  }
  con.report(results + " are kept in " + where + "; the next game places them on the leaderboard");
  // The new file holds what the older ones held.
  for (const std::string& kept : leaderboard.kept_files) con.forget_kept(kept);
  leaderboard.kept_files.clear();
  leaderboard.unsaved_results.clear();
}

void reset_leaderboard_file(Console& con, LeaderboardState& leaderboard) {
  leaderboard.file_warning.clear();
  const std::string stamp = con.timestamp();
  bool copy_wanted = false;
  const FileUpdate update = con.update_data_file(leaderboard.file, [&](const std::optional<std::string>& current) {
    FileChange change;
    change.bytes = reset_bytes();
    // What the reset wipes is kept beside it; a board already empty wipes nothing.
    copy_wanted = current && *current != *change.bytes;
    if (copy_wanted) change.copy = AsideCopy{"before-reset", stamp, false};
    return change;
  });
  if (!update.ok) {
    fail(con, leaderboard, update, "reset", copy_wanted && update.copy.empty());
    return;
  }
  report_how(con, leaderboard, update, "reset");
  if (update.copy_made)
    con.report("the leaderboard " + con.data_file_location(leaderboard.file) +
               " is reset; the file as it was is kept as " + update.copy);
}

}  // namespace morbi
