/*
 * Tests the text-to-integer and truncation conversions. TryStrToInt is checked on a table of
 * texts, on UTF-16 input, and on random texts against a regular-expression statement of the forms
 * it accepts. IntToStr is checked on a few values. Trunc and TruncProduct are checked against
 * truncation of the exact TExtended value and, where VANTERRA_X87_LONG_DOUBLE is defined, against
 * the machine's long double.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include "extended/Extended.h"
#include "platform/Convert.h"
#include "tests/X87.h"

namespace {

// An empty value means TryStrToInt must return false for this text.
struct Reading {
  std::string text;
  std::optional<std::int32_t> value;  // nothing: not a whole number
};

// Names each parameter by its quoted text, so a failing case shows which input it was.
void PrintTo(const Reading& r, std::ostream* os) { *os << '"' << r.text << '"'; }

class StrToInt : public ::testing::TestWithParam<Reading> {};

TEST_P(StrToInt, ReadsWholeNumbersAndRefusesEverythingElse) {
  // 12345 is a sentinel. When the reading is refused, the check below expects it untouched, so a
  // partial write is caught.
  std::int32_t value = 12345;
  const bool ok = TryStrToInt(GetParam().text, value);
  ASSERT_EQ(ok, GetParam().value.has_value());
  EXPECT_EQ(value, GetParam().value.value_or(12345)) << "a failure leaves the value alone";
}

// A hexadecimal reading is the 32-bit pattern, so "$80000000" gives INT32_MIN and "$FFFFFFFF"
// gives -1. A sign before the hex prefix is accepted but dropped, so "-$10" gives 16. Spaces may
// lead, but tabs may not, and nothing may trail.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToInt,
    ::testing::Values(Reading{"0", 0}, Reading{"42", 42}, Reading{"007", 7}, Reading{"   42", 42}, Reading{"+42", 42},
                      Reading{"-42", -42}, Reading{"-0", 0}, Reading{"2147483647", 2147483647},
                      Reading{"-2147483648", -2147483647 - 1}, Reading{"00000000002147483647", 2147483647},
                      Reading{"$1F", 31}, Reading{"x1f", 31}, Reading{"X1F", 31}, Reading{"0x1F", 31},
                      Reading{"0XaB", 171}, Reading{"$7FFFFFFF", 2147483647}, Reading{"$80000000", -2147483647 - 1},
                      Reading{"$FFFFFFFF", -1}, Reading{"-$10", 16}, Reading{"+0x10", 16}, Reading{"  $0000000A", 10},
                      // Refused:
                      Reading{"", std::nullopt}, Reading{"   ", std::nullopt}, Reading{"42 ", std::nullopt},
                      Reading{"4 2", std::nullopt}, Reading{"+", std::nullopt}, Reading{"-", std::nullopt},
                      Reading{"+-1", std::nullopt}, Reading{"- 1", std::nullopt}, Reading{"2147483648", std::nullopt},
                      Reading{"-2147483649", std::nullopt}, Reading{"99999999999999999999", std::nullopt},
                      Reading{"$", std::nullopt}, Reading{"0x", std::nullopt}, Reading{"$123456789", std::nullopt},
                      Reading{"$1G", std::nullopt}, Reading{"$-1", std::nullopt}, Reading{"1.5", std::nullopt},
                      Reading{"1e3", std::nullopt}, Reading{"abc", std::nullopt}, Reading{"\t1", std::nullopt},
                      Reading{"１２", std::nullopt}, Reading{"00x1", std::nullopt}, Reading{"0x 1", std::nullopt}));

// A plain statement of the rules, to compare against on random texts.
std::optional<std::int32_t> PlainReading(const std::string& text) {
  // Leading spaces, an optional sign, then either decimal digits or a prefix ($, 0x, 0X, x, X)
  // followed by one to eight hex digits, with nothing after.
  static const std::regex form(R"(^ *([+-]?)(?:([0-9]+)|(?:\$|0x|0X|x|X)([0-9a-fA-F]{1,8}))$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  // The sign group is ignored here, and the digits are read unsigned and then cast: "FFFFFFFF"
  // becomes -1.
  if (m[3].matched) return static_cast<std::int32_t>(std::stoul(m[3].str(), nullptr, 16));
  const std::string digits = m[2].str();
  // Strips leading zeros but keeps the last digit. "007" gives first 2 and reads "7". All zeros
  // keep a single "0", so zero-padded texts such as "00000000002147483647" pass the length check.
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  // More than ten significant digits is always outside int32, and refusing them first keeps stoll
  // from overflowing on twenty digits.
  if (digits.size() - first > 10) return std::nullopt;
  long long v = std::stoll(digits.substr(first));
  if (m[1].str() == "-") v = -v;
  // "-2147483648" passes because 2147483648 fits in long long before it is negated.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

TEST(StrToInt, AgreesWithAPlainStatementOfTheRulesOnRandomTexts) {
  // Accepted characters mixed with near misses: 'g', '.', a tab and a non-ASCII byte.
  const std::string alphabet = " +-0123456789$xXabcdefABCDEFg.\t\xE3";
  // A fixed seed makes every run see the same texts, so a failure can be reproduced.
  std::mt19937 random(2024);
  for (int n = 0; n < 100000; ++n) {
    // Lengths from 0 to 13 cover the empty text and digit runs past the ten that int32 can hold.
    std::string text(random() % 14, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::int32_t value = 0;
    const bool ok = TryStrToInt(text, value);
    const std::optional<std::int32_t> expected = PlainReading(text);
    ASSERT_EQ(ok, expected.has_value()) << '"' << text << '"';
    if (ok) {
      ASSERT_EQ(value, *expected) << '"' << text << '"';
    }
  }
}

TEST(IntToStr, PlainDigits) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(74570), "74570");
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

}  // namespace

namespace {

TEST(StrToInt, ReadsUtf16AsUtf8) {
  std::int32_t value = 0;
  // The UTF-16 overload follows the same rules: leading spaces, a sign and a hex prefix all behave
  // as in the narrow cases.
  EXPECT_TRUE(TryStrToInt(std::u16string_view(u"  -0x1f"), value));
  EXPECT_EQ(value, 31);
  EXPECT_TRUE(TryStrToInt(std::u16string_view(u"-2147483648"), value));
  EXPECT_EQ(value, -2147483647 - 1);
  EXPECT_FALSE(TryStrToInt(std::u16string_view(u"１２"), value));
  // The explicit length keeps the null character inside the view, so it counts as trailing text
  // and the reading is refused.
  EXPECT_FALSE(TryStrToInt(std::u16string_view(u"12\0", 3), value)) << "nothing may follow";
}

struct TruncCase {
  const char* what;
  TExtended value;
  std::int32_t expected;
};

class Truncation : public ::testing::TestWithParam<TruncCase> {};

void PrintTo(const TruncCase& c, std::ostream* os) { *os << c.what; }

// Values the nearest double would round onto an integer on the other side.
TEST_P(Truncation, TowardZeroFromTheExtendedValue) { EXPECT_EQ(Trunc(GetParam().value), GetParam().expected); }

// For 3 - 2^-60 the nearest double is 3, which would truncate to 3. The exact value truncates to
// 2.
INSTANTIATE_TEST_SUITE_P(Values, Truncation,
                         ::testing::Values(TruncCase{"0", 0, 0}, TruncCase{"2.75", 2.75, 2},
                                           TruncCase{"-2.75", -2.75, -2},
                                           TruncCase{"3 - 2^-60", TExtended(3) - 0x1p-60, 2},
                                           TruncCase{"-3 + 2^-60", TExtended(-3) + 0x1p-60, -2},
                                           TruncCase{"3 + 2^-60", TExtended(3) + 0x1p-60, 3},
                                           TruncCase{"260 - 2^-50", TExtended(260) - 0x1p-50, 259},
                                           TruncCase{"2^31 - 2^-32", TExtended(2147483648.0) - 0x1p-32, 2147483647},
                                           TruncCase{"-2^31", -2147483648.0, -2147483647 - 1}));

}  // namespace

namespace {

// Products whose double value would truncate differently from the extended one.
TEST(TruncProduct, TruncatesTheExtendedProduct) {
  // A fixed seed keeps the 200000 products the same from run to run.
  std::mt19937_64 random(5);
  for (int n = 0; n < 200000; ++n) {
    const auto v = static_cast<std::int32_t>(random() % 100000);
    // Odd n use 260 divided by 1 to 100000, quotients that put products near whole numbers. Even n
    // use 6.2.
    const double scale = n % 2 ? 260.0 / static_cast<double>(1 + random() % 100000) : 6.2;
    ASSERT_EQ(TruncProduct(v, scale), Trunc(TExtended(v) * scale)) << v << " * " << scale;
#ifdef VANTERRA_X87_LONG_DOUBLE
    ASSERT_EQ(TruncProduct(v, scale), static_cast<std::int32_t>(static_cast<long double>(v) * scale))
        << v << " * " << scale;
#endif
  }
  // 322 * (260 / 322) falls just short of 260.
  EXPECT_EQ(TruncProduct(322, (TExtended(260) / 322).ToDouble()), 259);
  // Zero, a negative product truncated toward zero (-12.5 gives -12), and the largest int32 times
  // 1.
  EXPECT_EQ(TruncProduct(0, 2.6), 0);
  EXPECT_EQ(TruncProduct(-5, 2.5), -12);
  EXPECT_EQ(TruncProduct(2147483647, 1.0), 2147483647);
}

}  // namespace
