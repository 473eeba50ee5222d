/*
 * Turns the frames of a comparison into CSV text and saves such text under the first numbered name
 * still free. The two steps are separate: the export takes finished text and tries names in order,
 * reporting success or the reason for failure in its result.
 */
#include "lab/run_export.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace morbi::lab {

std::string comparison_csv(const std::vector<ComparisonFrame>& frames) {
  std::ostringstream out;
  // A locale with a decimal comma would split one number into two columns.
  out.imbue(std::locale::classic());
  out << "t,x1,x2,x3,x4,x5,x6,x1_hat,x2_hat,x3_hat,x4_hat,x5_hat,x6_hat,y,noise\n";
  // 17 significant digits: every double reads back as itself.
  out << std::setprecision(17);
  for (const ComparisonFrame& f : frames) {
    out << f.t;
    for (double v : f.real) out << ',' << v;
    for (double v : f.rebuilt) out << ',' << v;
    out << ',' << f.measured << ',' << f.noise << '\n';
  }
  return out.str();
}

ExportResult export_run(Console& con, const std::string& csv) {
  ExportResult result;
  for (int n = 1; n <= kMostExports; ++n) {
    const std::string name = "laboratorio-" + std::to_string(n) + ".csv";
    bool taken = false;
    const FileUpdate update = con.update_export_file(name, [&](const std::optional<std::string>& current) {
      taken = current.has_value();
      return taken ? FileChange{} : FileChange{.bytes = csv, .copy = std::nullopt};
    });
    // A failed update ends the search at once; only a name already taken moves on to the next
    // number.
    if (!update.ok) {
      result.why = update.detail;
      return result;
    }
    if (taken) continue;
    result.saved = update.written;
    result.downloaded = update.downloaded;
    result.name = name;
    result.where = con.export_file_location(name);
    if (!result.saved) result.why = "nothing was written to " + result.where;
    return result;
  }
  result.why =
      "laboratorio-1.csv to laboratorio-" + std::to_string(kMostExports) + ".csv are all taken: move some away";
  return result;
}

}  // namespace morbi::lab
