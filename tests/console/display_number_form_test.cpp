// The screen's number forms and code page 437: pure functions, checked as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/cp437.h"
#include "console/number_form.h"

namespace morbi {
namespace {

// The time readout's value at the last step of a 2 s run: 41 steps of two half steps of 0.025 s
// in single precision leave the run time just below 2.05.
float readout_after_two_seconds() {
  float t = 0;
  for (int step = 0; step < 41; ++step) {
    // Two additions, not one of 0.05f: each rounds to single precision, and the test depends on
    // the error they build up.
    t += 0.025f;
    t += 0.025f;
  }
  // With t just below 2.05 the floor gives 204, so 2.04, and the added 0.01f brings the shown 2.05
  // back.
  return std::floor(t * 100) / 100 + 0.01f;
}

TEST(NumberForm, PrintsSevenRoundedDigitsWithoutLeadingOrTrailingZeros) {
  struct Case {
    float value;
    const char* shown;
  };
  // The first place is the sign's, a blank or a minus, and a blank follows the number. 0.59999996
  // rounds to .6 at seven digits. 9999999 still fits in seven digits, but 1e7 needs an exponent;
  // .01 stays plain, while .001 becomes 1E-03. Negative zero loses its minus.
  const Case cases[] = {
      {0.59999996f, " .6 "},
      {-0.044f, "-.044 "},
      {readout_after_two_seconds(), " 2.05 "},
      {1.0f, " 1 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {10000.0f, " 10000 "},
      {30.3f, " 30.3 "},
      {-40000.0f, "-40000 "},
      {-1.2f, "-1.2 "},
      {1234567.0f, " 1234567 "},
      {9999999.0f, " 9999999 "},
      {12345678.0f, " 1.234568E+07 "},
      {1e7f, " 1E+07 "},
      {0.01f, " .01 "},
      {0.001f, " 1E-03 "},
      {1.0f / 3.0f, " .3333333 "},
      {-2.5e-5f, "-2.5E-05 "},
  };
  for (const Case& c : cases) EXPECT_EQ(number_form(c.value), c.shown) << "value " << c.value;
}

TEST(NumberForm, FormattedFieldsAreRightAlignedWholeNumbers) {
  struct Case {
    const char* format;
    float value;
    const char* shown;
  };
  // Each # is one place, and the minus takes one too: -10 needs three, so "##" overflows and the
  // number is printed whole after a %. 2.4999998 must be rounded directly; cut to seven digits
  // first it would be 2.5 and give 3. Text around the field is copied, and a format without a
  // field ignores the value.
  const Case cases[] = {
      {"#####", 0.0f, "    0"},
      {"#####", 1.0f, "    1"},
      {"#####", 2500.0f, " 2500"},
      {"#####", 40000.0f, "40000"},
      {"#####", 0.5f, "    1"},  // an exact half goes away from zero
      {"#####", 2.5f, "    3"},
      {"#####", -2.5f, "   -3"},
      {"#####", 2.4999998f, "    2"},
      {"#####", -0.4f, "    0"},
      {"#####", 123456.0f, "%123456"},
      {"##", -10.0f, "%-10"},
      {"TEST #", 1.0f, "TEST 1"},
      {"       Hai guadagnato ##### lire.", 0.0f, "       Hai guadagnato     0 lire."},
      {"    Hai perso ##### lire", 10000.0f, "    Hai perso 10000 lire"},
      {"no field", 7.0f, "no field"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatted_number(c.format, c.value), c.shown) << "format \"" << c.format << "\" with " << c.value;
}

TEST(CodePage437, AccentedLettersAndGraphicCharactersMapBothWays) {
  struct Case {
    const char* utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"giù", "gi\x97"},       {"è é à ò ì", "\x8A \x82 \x85 \x95 \x8D"}, {"╒═╕│╘╛", "\xD5\xCD\xB8\xB3\xD4\xBE"},
      {"☺♥⌂", "\x01\x03\x7F"}, {"₧⌐∞∩≡", "\x9E\xA9\xEC\xEF\xF0"},         {"\u00A0", "\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_cp437(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(cp437_to_utf8(c.bytes), c.utf8) << c.utf8;
  }
  // Checked while compiling, so cp437 must stay usable in constant expressions.
  static_assert(cp437("perchè").view() == "perch\x8A");
}

TEST(CodePage437, EveryByteSurvivesTheRoundTripAndUnknownCharactersAreErrors) {
  // If two bytes shared one character, one of them could not come back, so this also proves the
  // table has no duplicates. Byte 0 is not covered.
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(to_cp437(cp437_to_utf8(byte)), byte) << "byte " << b;
  }
  EXPECT_THROW(to_cp437("a€b"), std::invalid_argument) << "a character the code page lacks is an error";
  // The literal is split because a hex escape takes in every hex digit after it, and b is one.
  EXPECT_THROW(to_cp437("a\xFF"
                        "b"),
               std::invalid_argument)
      << "broken UTF-8 is an error";
  static_assert(fits_cp437("giù ╔═╗") && !fits_cp437("a€b") &&
                !fits_cp437("a\xFF"
                            "b"));
  // The lookup of a single character reports a missing one as -1, where to_cp437 throws.
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
}

}  // namespace
}  // namespace morbi
