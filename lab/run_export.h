// A comparison written out for a student to plot elsewhere (Octave, Python): one CSV line a
// frame, saved in the player's data folder under a name no earlier export has taken.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "lab/comparison_run.h"

namespace morbi::lab {

/// The most exports the folder keeps: laboratorio-1.csv to laboratorio-99.csv.
inline constexpr int kMostExports = 99;

/// The run as CSV: a header, then for each frame t, x1...x6 of the real pendulum, the rebuilt
/// one's, the output y as the estimator heard it and the noise on it; a point for decimals.
std::string comparison_csv(const std::vector<ComparisonFrame>& frames);

/// What an export did: the file's name (and where the player finds it), or why nothing was saved.
struct ExportResult {
  bool saved = false;
  std::string name;         // "laboratorio-3.csv"
  std::string where;        // the path, for the report line
  std::string why;          // when not saved
  bool downloaded = false;  // offered as a download (the page), not kept in a folder
};

/// Writes the CSV under the first free name; an existing file is never overwritten.
ExportResult export_run(Console& con, const std::string& csv);

}  // namespace morbi::lab
