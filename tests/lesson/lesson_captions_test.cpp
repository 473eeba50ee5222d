// A page's caption states the figures the page shows, never others: the numbers of each caption
// are read back from the caption and found among the numbers on the screen, and page 7's
// eigenvalues and gains are the screen's own, in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/caption.h"
#include "lesson/lesson.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

struct PageSeen {
  std::vector<std::string> rows;  // rows[r] is row r, as the screen shows it
  Caption caption;
};

std::vector<PageSeen> pages_with_captions() {
  test::Rig rig({.keys = "a a a a a a a", .ahead = ""});
  std::vector<PageSeen> pages;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    PageSeen page;
    page.rows.resize(1);
    for (int r = 1; r <= 25; ++r) page.rows.push_back(rig.row(r));
    page.caption = rig.host.caption();
    pages.push_back(page);
  };
  show_lesson_pages(rig.p.con);
  return pages;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The numbers written in a text, as written ("-30.3", "-.15", "14173478"): a digit, or a minus
// or point before one, not inside a name such as x1 or l6.
std::vector<std::string> numbers_in(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char before = i > 0 ? text[i - 1] : ' ';
    std::size_t j = i;
    if (text[j] == '-') ++j;
    if (j < text.size() && text[j] == '.') ++j;
    const bool starts =
        j < text.size() && is_digit(text[j]) && !is_letter(before) && !is_digit(before) && before != '.';
    if (!starts) {
      ++i;
      continue;
    }
    while (j < text.size() && is_digit(text[j])) ++j;
    if (j + 1 < text.size() && text[j] == '.' && is_digit(text[j + 1])) {
      ++j;
      while (j < text.size() && is_digit(text[j])) ++j;
    }
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

TEST(LessonCaptions, TheNumberReaderFindsTheFiguresAndSkipsNames) {
  const std::vector<std::string> expected = {"-30.3", "-.15", "6", "14173478", "0", "2", "-4", "1"};
  EXPECT_EQ(numbers_in("-30.3, -.15; x1...x6, l6 and 6 rods; det[O]=14173478 #0, 2g -4g 1/sec"), expected);
}

TEST(LessonCaptions, EveryNumberACaptionStatesIsOnItsPage) {
  const auto pages = pages_with_captions();
  ASSERT_EQ(pages.size(), 7u) << "one caption a page";
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("lesson page " + std::to_string(p + 1));
    const std::vector<std::string> on_screen = numbers_in(joined(pages[p].rows));
    // Line 1 is the instruction; the Italian line 2 begins with the caption's own page count.
    std::string english = joined(pages[p].caption.english, 1);
    std::string italian = joined(pages[p].caption.italian, 1);
    const std::string counted = "Pagina " + std::to_string(p + 1) + " di 7, ";
    ASSERT_EQ(italian.rfind(counted, 0), 0u) << italian;
    italian.erase(0, counted.size());
    for (const std::string& text : {english, italian})
      for (const std::string& number : numbers_in(text))
        EXPECT_NE(std::find(on_screen.begin(), on_screen.end(), number), on_screen.end())
            << "the caption says " << number << ", which the page does not show:\n"
            << text;
  }
}

TEST(LessonCaptions, PageSevenStatesTheScreensEigenvaluesAndGainsInOrder) {
  const auto pages = pages_with_captions();
  ASSERT_EQ(pages.size(), 7u);
  const PageSeen& page7 = pages[6];
  const std::vector<std::string> eigenvalues = numbers_in(page7.rows[10]);
  const std::vector<std::string> gains = numbers_in(page7.rows[15] + page7.rows[16]);
  ASSERT_EQ(eigenvalues.size(), 6u) << page7.rows[10];
  ASSERT_EQ(gains.size(), 6u) << page7.rows[15] << page7.rows[16];
  std::vector<std::string> expected = eigenvalues;
  expected.push_back("1");  // the unit, 1/s
  expected.insert(expected.end(), gains.begin(), gains.end());
  EXPECT_EQ(numbers_in(joined(page7.caption.english, 1)), expected) << joined(page7.caption.english);
}

}  // namespace
}  // namespace morbi
