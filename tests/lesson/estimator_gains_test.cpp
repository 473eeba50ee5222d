// Page 7's gains, read back from the screen, place the eigenvalues the page names: the matrix A
// and the row c come from page 4's text (g = 9.8), the eigenvalues from page 7's row 10, and
// those of A + l c are found here from its characteristic polynomial.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "tests/lesson/eigenvalues.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

using test::characteristic_polynomial;
using test::Complex;
using test::Matrix;
using test::Real;
using test::roots;

// The rows of every page, taken when the page waits for its key.
std::vector<std::vector<std::string>> page_rows() {
  test::Rig rig({.keys = "a a a a a a a", .ahead = ""});
  std::vector<std::vector<std::string>> pages;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    std::vector<std::string> rows(1);  // rows[r] is row r
    for (int r = 1; r <= 25; ++r) rows.push_back(rig.row(r));
    pages.push_back(rows);
  };
  show_lesson_pages(rig.p.con);
  return pages;
}

// "2g", "-4g", "g", "1", "0" as page 4 writes the entries of A.
Real matrix_entry(const std::string& item) {
  constexpr Real g = 9.8L;
  if (item.empty() || item.back() != 'g') return std::stold(item);
  const std::string factor = item.substr(0, item.size() - 1);
  if (factor.empty()) return g;
  if (factor == "-") return -g;
  return std::stold(factor) * g;
}

std::vector<std::string> words(const std::string& text) {
  std::stringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Comma-separated numbers of one or more rows ("-.15, -1.6," and a row that goes on).
std::vector<Real> listed_numbers(const std::string& text) {
  std::vector<Real> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!words(item).empty()) out.push_back(std::stold(words(item).front()));
  return out;
}

// The largest distance between a wanted eigenvalue and the one it is paired with, over the
// best pairing.
Real worst_miss(const std::array<Complex, 6>& found, const std::vector<Real>& wanted) {
  std::array<int, 6> order;
  std::iota(order.begin(), order.end(), 0);
  Real best = 1e30L;
  do {
    Real worst = 0;
    for (int i = 0; i < 6; ++i) worst = std::max(worst, std::abs(found[order[i]] - wanted[i]));
    best = std::min(best, worst);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

TEST(EstimatorGains, PageSevensGainsPlaceTheEigenvaluesOfRowTen) {
  const auto pages = page_rows();
  ASSERT_EQ(pages.size(), 7u);
  const auto& page4 = pages[3];
  const auto& page7 = pages[6];

  Matrix a{};
  for (int i = 0; i < 6; ++i) {
    const auto items = words(page4[static_cast<std::size_t>(9 + 2 * i)]);
    ASSERT_EQ(items.size(), 6u) << "page 4, row " << 9 + 2 * i;
    for (int j = 0; j < 6; ++j) a[i][j] = matrix_entry(items[static_cast<std::size_t>(j)]);
  }
  const auto c_row = words(page4[21]);
  ASSERT_EQ(c_row.size(), 8u) << page4[21];  // "c", "=", then six entries
  const std::vector<std::string> c_expected = {"1", "0", "0", "0", "0", "0"};
  ASSERT_EQ(std::vector<std::string>(c_row.begin() + 2, c_row.end()), c_expected) << "y is x1 alone";

  const std::vector<Real> wanted = listed_numbers(page7[10]);
  ASSERT_EQ(wanted.size(), 6u) << page7[10];
  const std::vector<Real> gains = listed_numbers(page7[15] + page7[16]);
  ASSERT_EQ(gains.size(), 6u) << page7[15] << page7[16];

  // de/dt = (A + l c) e: c picks x1, so l adds to the first column.
  Matrix m = a;
  for (int i = 0; i < 6; ++i) m[i][0] += gains[static_cast<std::size_t>(i)];
  const auto poly = characteristic_polynomial(m);

  // The trace of A + l c is l1 alone, and it is the eigenvalues' sum.
  EXPECT_NEAR(-poly[1], std::accumulate(wanted.begin(), wanted.end(), Real(0)), 1e-9L);
  EXPECT_LE(worst_miss(roots(poly), wanted), 0.05L) << page7[15] << "\n" << page7[16];
}

// The check above is a real one: the gains the page used to print leave the estimator unstable.
TEST(EstimatorGains, TheOldGainsMissTheEigenvalues) {
  Matrix m = test::pendulum_matrix();
  const Real old_gains[6] = {-.15L, -1.6L, -102, -128, -86, 30.3L};
  for (int i = 0; i < 6; ++i) m[i][0] += old_gains[i];
  const auto found = roots(characteristic_polynomial(m));
  Real largest_real_part = -1e30L;
  for (const Complex& z : found) largest_real_part = std::max(largest_real_part, z.real());
  EXPECT_NEAR(largest_real_part, 6.18L, 0.01L) << "a growing error";
  EXPECT_GT(worst_miss(found, {-4.8L, -4.9L, -5, -5.1L, -5.2L, -5.3L}), 1);
}

}  // namespace
}  // namespace morbi
