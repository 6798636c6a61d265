// TExtended must round exactly as the x87 extended format does: every result
// to 64 bits, ties to even, then to double where stored. The first tests hold
// on every machine; the differential ones compare every operation with the
// machine's own `long double` where that is the x87 type.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "extended/Extended.h"
#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "tests/RandomStates.h"
#include "tests/X87.h"

// Failures show the exact value in hexadecimal.
void PrintTo(const TExtended& x, std::ostream* os) {
  *os << std::hex << (x.Negative() ? "-" : "") << "0x" << x.Significand() << std::dec << " * 2^" << x.Exponent();
}

namespace {

// The significand's top bit. Nonzero values are normalised with it set, so 1 is Top * 2^-63.
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

// A double's bits, so that -0 and +0 differ.
std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  // memcpy reads the representation without the undefined behaviour of a pointer cast.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The expected value is sign, 64-bit significand and exponent, meaning significand * 2^exponent.
// Zero is significand 0 with exponent 0, carrying its sign.
struct Parts {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

::testing::AssertionResult HasParts(const TExtended& x, const Parts& p) {
  // All three parts must match. A failure prints x in hexadecimal through the PrintTo above.
  if (x.Negative() == p.negative && x.Significand() == p.significand && x.Exponent() == p.exponent)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(x);
}

struct Case {
  const char* what;
  TExtended value;
  Parts expected;
};

// A double's 53-bit significand sits at the top of the 64 bits. For 0.1 this leaves its low 11
// bits zero (…D000). The smallest subnormal 2^-1074 normalises to Top * 2^-1137.
TEST(Extended, HoldsDoublesAndIntegersExactly) {
  const std::vector<Case> cases{
      {"1", 1.0, {false, Top, -63}},
      {"-0", -0.0, {true, 0, 0}},
      {"0.1", 0.1, {false, 0xCCCCCCCCCCCCD000, -67}},
      {"smallest subnormal", 0x1p-1074, {false, Top, -1137}},
      {"largest double", std::numeric_limits<double>::max(), {false, 0xFFFFFFFFFFFFF800, 960}},
      {"2^31 - 1", std::int32_t{2147483647}, {false, 0xFFFFFFFE00000000, -33}},
      {"-2^63", std::numeric_limits<std::int64_t>::min(), {true, Top, 0}},
      {"2^64 - 1", std::numeric_limits<std::uint64_t>::max(), {false, 0xFFFFFFFFFFFFFFFF, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(HasParts(c.value, c.expected)) << c.what;
  for (double d : {1.0, -0.0, 0.1, 0x1p-1074, 0x1.23p-1030, std::numeric_limits<double>::max(), -3162.0})
    EXPECT_EQ(BitsOf(TExtended(d).ToDouble()), BitsOf(d)) << d;
}

TEST(Extended, RoundsEveryResultTo64BitsTiesToEven) {
  const TExtended allOnes = std::numeric_limits<std::uint64_t>::max();
  const TExtended one = 1.0;
  // 2^64 - 1 plus 1/2 needs 65 bits. Its dropped bit is exactly half a last place, and rounding to
  // even carries up to Top * 2^1, which is 2^64.
  const std::vector<Case> cases{
      {"(2^64 - 1) + 1/2: a tie, up to the even 2^64", allOnes + 0.5, {false, Top, 1}},
      {"(2^64 - 2) + 1/2: a tie, kept even", TExtended(allOnes - 1) + 0.5, {false, 0xFFFFFFFFFFFFFFFE, 0}},
      {"(2^64 - 1) - 1/2: a tie, down to even", allOnes - 0.5, {false, 0xFFFFFFFFFFFFFFFE, 0}},
      {"1 + 2^-64: a tie, kept", one + 0x1p-64, {false, Top, -63}},
      {"1 + 2^-64 + 2^-100: above the tie", one + (0x1p-64 + 0x1p-100), {false, Top + 1, -63}},
      {"1 - 2^-65: a tie, up to 1", one - 0x1p-65, {false, Top, -63}},
      {"1 - 2^-65 - 2^-100: below the tie", one - (0x1p-65 + 0x1p-100), {false, 0xFFFFFFFFFFFFFFFF, -64}},
      {"1 + 2^-200: far below the last place", one + 0x1p-200, {false, Top, -63}},
      {"(2^63 + 1) * 3: a tie, up to even", TExtended(Top + 1) * 3, {false, 0xC000000000000002, 1}},
      {"(2^63 + 3) * 3: a tie, kept even", TExtended(Top + 3) * 3, {false, 0xC000000000000004, 1}},
      {"(2^53 - 1) * (2^53 + 1) = 2^106 - 1",
       TExtended((std::int64_t{1} << 53) - 1) * ((std::int64_t{1} << 53) + 1),
       {false, Top, 43}},
      {"1 / 3", one / 3, {false, 0xAAAAAAAAAAAAAAAB, -65}},
      {"2 / 3", TExtended(2) / 3, {false, 0xAAAAAAAAAAAAAAAB, -64}},
      {"1 / 10", one / 10, {false, 0xCCCCCCCCCCCCCCCD, -67}},
      {"-7 / 10", TExtended(-7) / 10, {true, 0xB333333333333333, -64}},
      {"0.1 + 0.2", TExtended(0.1) + 0.2, {false, 0x9999999999999C00, -65}},
      {"3162 * 0.001", TExtended(3162) * 0.001, {false, 0xCA5E353F7CED9298, -62}},
      {"(2^31 - 1) * 0.001", TExtended(2147483647) * 0.001, {false, 0x83126E96872B02D1, -42}},
      {"1e308 * 1e308: beyond double, not beyond the format",
       TExtended(1e308) * 1e308,
       {false, 0x9E6E366733F8565C, 1983}},
      {"2^-1074 * 2^-1074", TExtended(0x1p-1074) * 0x1p-1074, {false, Top, -2211}},
  };
  for (const Case& c : cases) EXPECT_TRUE(HasParts(c.value, c.expected)) << c.what;
}

// Exact cancellation and sums of opposite-signed zeros give +0. A result is -0 only when both
// addends are -0, or when a product or quotient has operands of opposite sign.
TEST(Extended, ZerosKeepTheSignsOfIeeeArithmetic) {
  const std::vector<Case> cases{
      {"0 + -0", TExtended(0.0) + -0.0, {false, 0, 0}},
      {"-0 + -0", TExtended(-0.0) + -0.0, {true, 0, 0}},
      {"1 - 1", TExtended(1) - 1, {false, 0, 0}},
      {"-1 * 0", TExtended(-1) * 0, {true, 0, 0}},
      {"0 / -3", TExtended(0) / -3, {true, 0, 0}},
      {"-0 - 0", TExtended(-0.0) - 0.0, {true, 0, 0}},
      {"-2 + 0: the nonzero one", TExtended(-2) + 0.0, {true, Top, -62}},
  };
  for (const Case& c : cases) EXPECT_TRUE(HasParts(c.value, c.expected)) << c.what;
}

struct DoubleCase {
  const char* what;
  TExtended value;
  double expected;
};

TEST(Extended, RoundsToDoubleFromThe64BitValue) {
  const TExtended one = 1.0;
  const TExtended smallest = 0x1p-1074;
  // Near 2^-1074 the double's last place is fixed at 2^-1074, so halves of it are ties even though
  // the 64-bit form holds them exactly.
  const std::vector<DoubleCase> cases{
      {"1 + 2^-53: a tie, down to even", one + 0x1p-53, 1.0},
      {"1 + 3 * 2^-53: a tie, up to even", one + 3 * 0x1p-53, 1.0 + 0x1p-51},
      {"1 + 2^-53 + 2^-63: above the tie", one + (0x1p-53 + 0x1p-63), 1.0 + 0x1p-52},
      // Rounded once, 1 + 2^-53 + 2^-70 would give 1 + 2^-52; its 64 bits are
      // the tie 1 + 2^-53, which goes down to the even 1.
      {"1 + 2^-53 + 2^-70: rounded twice", one + (0x1p-53 + 0x1p-70), 1.0},
      {"-(1 + 2^-53 + 2^-70)", -(one + (0x1p-53 + 0x1p-70)), -1.0},
      {"2^-1075: a tie, down to 0", smallest * 0.5, 0.0},
      {"-2^-1075", smallest * -0.5, -0.0},
      {"3 * 2^-1075: a tie, up to 2^-1073", smallest * 1.5, 0x1p-1073},
      {"2^-1075 + 2^-1100: above the tie", smallest * (0.5 + 0x1p-26), 0x1p-1074},
      {"2^-1076: below half the smallest", smallest * 0.25, 0.0},
      {"2^-1022 - 2^-1075: up to the smallest normal", TExtended(0x1p-1022) - smallest * 0.5, 0x1p-1022},
      {"2^-1022 - 3 * 2^-1076: down to the largest subnormal", TExtended(0x1p-1022) - smallest * 0.75,
       0x1p-1022 - 0x1p-1074},
      {"(2^53 - 1/2) * 2^970: up to 2^1023", (TExtended(0x1p53) - 0.5) * 0x1p970, 0x1p1023},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(BitsOf(c.value.ToDouble()), BitsOf(c.expected)) << c.what;
}

struct TruncCase {
  const char* what;
  TExtended value;
  std::int64_t expected;
};

// Truncation works on the full 64-bit value, so 3 - 2^-60 gives 2 even though no double below 3 is
// that close.
TEST(Extended, TruncatesTowardZero) {
  const TExtended three = 3.0;
  const std::vector<TruncCase> cases{
      {"2.75", 2.75, 2},
      {"-2.75", -2.75, -2},
      {"3 - 2^-60, which no double holds", three - 0x1p-60, 2},
      {"-3 + 2^-60", -(three - 0x1p-60), -2},
      {"3 + 2^-60", three + 0x1p-60, 3},
      {"2^-70", 0x1p-70, 0},
      {"2^31 - 2^-32", TExtended(0x1p31) - 0x1p-32, 2147483647},
      {"2^63 - 1", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
      {"-2^63", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
      {"-0", -0.0, 0},
  };
  // Truncated returns int64, so the case list reaches both ends of that range.
  for (const TruncCase& c : cases) EXPECT_EQ(c.value.Truncated(), c.expected) << c.what;
}

// Comparisons use the exact 64-bit values with no rounding to double. For example, 1 - 2^-64 stays
// below 1, and -0 equals +0.
TEST(Extended, ComparesExactValues) {
  const TExtended one = 1.0;
  EXPECT_LT(one - 0x1p-64, one);
  EXPECT_GT(one + 0x1p-63, one);
  EXPECT_EQ(TExtended(-0.0), TExtended(0.0));
  EXPECT_LT(TExtended(-1), -0.5);
  EXPECT_GT(TExtended(-0.5), -1);
  EXPECT_LT(TExtended(-0.0), 0x1p-1074);
  EXPECT_GT(TExtended(0x1p-1074) * 0x1p-1074, 0.0);
  EXPECT_LT(TExtended(-1e308) * 1e308, -1e308);
  EXPECT_GE(TExtended(3) / 3, one);
  EXPECT_GT(TExtended(0.1) * 10, one) << "the double 0.1 lies above 1/10, and its product keeps all of that";
}

}  // namespace

#ifdef VANTERRA_X87_LONG_DOUBLE

namespace {

// Holds the exact 128-bit product of two 64-bit significands.
__extension__ typedef unsigned __int128 Wide;

// A value in both forms.
struct Operand {
  // The same value held exactly in both forms, so every operation can be run on each and the
  // results compared.
  TExtended exact;
  long double x87;
};

// sign * significand * 2^exponent, for exponents a double can scale by.
Operand Scaled(bool negative, std::uint64_t significand, int exponent) {
  // ldexp of 1 gives an exact power of two within the double range. The product with a 64-bit
  // integer is then exact in both forms.
  const double scale = std::ldexp(1.0, exponent);
  const TExtended magnitude = TExtended(significand) * scale;
  const long double x87 = static_cast<long double>(significand) * scale;
  return negative ? Operand{-magnitude, -x87} : Operand{magnitude, x87};
}

// Every finite double converts exactly to both forms.
Operand OfDouble(double d) { return {d, d}; }

// Operands of every shape the arithmetic meets: full and sparse 64-bit
// significands (sparse ones make ties), any double, integers, the model's
// draws, bounds and plant counts, and near neighbours of a given operand
// (for cancellation and alignment by up to 66 places).
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : FRandom(seed) {}

  Operand Next() {
    // Picks one of seven operand shapes for each call.
    switch (FRandom() % 7) {
      case 0:
        // A random 64-bit significand with the top bit set, scaled to a magnitude between about
        // 2^-100 and 2^100.
        return Scaled(Sign(), FRandom() | Top, Exponent(100));
      case 1:
        // Sparse significands have few set bits, so sums and products often land exactly on ties.
        return Scaled(Sign(), Sparse(), Exponent(100));
      case 2: {
        double d;
        // Any finite bit pattern, subnormals and zeros included. NaNs and infinities are drawn
        // again.
        do d = std::bit_cast<double>(FRandom());
        while (!std::isfinite(d));
        return OfDouble(d);
      }
      case 3:
        // An integer of 0 to 64 bits, because the shift is by 0 to 63 places.
        return Scaled(Sign(), FRandom() >> (FRandom() % 64), 0);
      case 4:
        // A 32-bit integer times 2^-32, in [0, 1) like the draw v computed in SameOutcome below.
        return OfDouble(static_cast<double>(static_cast<std::uint32_t>(FRandom())) * 0x1p-32);
      case 5:
        // A 53-bit integer scaled below 1 by a further 0 to 11 places.
        return OfDouble(std::ldexp(static_cast<double>(FRandom() >> 11), -53 - static_cast<int>(FRandom() % 12)));
      default:
        // A whole number from 1 to 2^31 - 1, the range of plant counts.
        return OfDouble(static_cast<double>(1 + FRandom() % 2147483647));
    }
  }

  // Builds a value whose exponent lies within 66 places of a's. Half of the time it copies a's
  // significand with some low bits flipped, so the two share high bits and subtraction cancels
  // them.
  Operand Near(const Operand& a) {
    // Zero has no meaningful exponent to stay near.
    if (a.exact.Significand() == 0) return Next();
    const int exponent = a.exact.Exponent() + static_cast<int>(FRandom() % 133) - 66;
    // Outside the exponents Scaled can use, a fresh operand is taken instead.
    if (exponent < -1074 || exponent > 1023) return Next();
    if (FRandom() % 2 == 0) return Scaled(Sign(), Sparse(), exponent);
    const std::uint64_t flipped = FRandom() >> (FRandom() % 64);
    return Scaled(Sign(), (a.exact.Significand() ^ flipped) | Top, exponent);
  }

  std::uint64_t Bits() { return FRandom(); }

 private:
  bool Sign() { return FRandom() % 2 != 0; }
  int Exponent(int spread) {
    // Uniform in [-spread - 63, spread - 63]. The -63 puts a significand with Top set at about
    // 2^0.
    return static_cast<int>(FRandom() % static_cast<std::uint64_t>(2 * spread + 1)) - spread - 63;
  }
  std::uint64_t Sparse() {
    std::uint64_t s = Top;
    // Adds 0 to 3 bits below the top one. Repeats can coincide, leaving fewer set bits.
    for (int k = static_cast<int>(FRandom() % 4); k > 0; --k) s |= std::uint64_t{1} << (FRandom() % 63);
    return s;
  }

  std::mt19937_64 FRandom;
};

// Compares one result, and its double and its truncation where they exist,
// with the x87 unit's; counts the comparisons.
class Checker {
 public:
  // Checks the 64-bit result first. Then, where x87 lies within double range, checks its double.
  // Then, where it lies below 2^63 in magnitude, checks its int64 truncation. Any mismatch adds a
  // failure naming both operands in hexfloat and returns false.
  bool Check(const char* op, const Operand& a, const Operand& b, const TExtended& result, long double x87) {
    ++FCount;
    ::testing::AssertionResult same = SameBits(result, x87);
    if (same && std::fabs(x87) < std::numeric_limits<double>::max())
      same = SameBits(result.ToDouble(), static_cast<double>(x87));
    // The 2^63 bound keeps the long double to int64 cast defined.
    if (same && std::fabs(x87) < 0x1p63L && result.Truncated() != static_cast<std::int64_t>(x87))
      same = ::testing::AssertionFailure() << "truncated to " << result.Truncated();
    if (!same) ADD_FAILURE() << std::hexfloat << a.x87 << " " << op << " " << b.x87 << ": " << same.message();
    return same;
  }

  // Less, equal and greater must each agree, so an exact value that x87 orders differently is
  // caught.
  bool Compare(const Operand& a, const Operand& b) {
    ++FCount;
    const bool same = (a.exact < b.exact) == (a.x87 < b.x87) && (a.exact == b.exact) == (a.x87 == b.x87) &&
                      (a.exact > b.exact) == (a.x87 > b.x87);
    if (!same) ADD_FAILURE() << std::hexfloat << "comparing " << a.x87 << " with " << b.x87;
    return same;
  }

  bool Everything(const Operand& a, const Operand& b) {
    // The && chain stops at the first mismatch, so each pair reports one failure.
    bool same = Check("+", a, b, a.exact + b.exact, a.x87 + b.x87) &&
                Check("-", a, b, a.exact - b.exact, a.x87 - b.x87) &&
                Check("*", a, b, a.exact * b.exact, a.x87 * b.x87) && Compare(a, b);
    // Division is skipped when b is zero, so a pair counts five comparisons, or four without the
    // division.
    if (same && b.x87 != 0) same = Check("/", a, b, a.exact / b.exact, a.x87 / b.x87);
    return same;
  }

  long Count() const { return FCount; }

 private:
  long FCount = 0;
};

constexpr int RandomPairs = 2000000;

TEST(ExtendedAgainstX87, RandomOperands) {
  Operands operands(1);
  Checker checker;
  for (int n = 0; n < RandomPairs; ++n) {
    const Operand a = operands.Next();
    const Operand b = n % 3 == 0 ? operands.Near(a) : operands.Next();
    ASSERT_TRUE(checker.Everything(a, b)) << "pair " << n;
  }
  // Allows up to a tenth of the pairs to have had no division.
  EXPECT_GE(checker.Count(), 5L * RandomPairs - RandomPairs / 10);
}

TEST(ExtendedAgainstX87, TiesAtThe64BitBoundary) {
  Operands operands(2);
  Checker checker;
  for (int n = 0; n < 100000; ++n) {
    // Sums and differences half a last place away, exactly, or just off it.
    const std::uint64_t significand = operands.Bits() | Top;
    // The exponent runs from -80 to 80. x's lowest significand bit is 2^exponent, so half its last
    // place is 2^(exponent - 1).
    const int exponent = static_cast<int>(operands.Bits() % 161) - 80;
    const Operand x = Scaled(n % 2 != 0, significand, exponent);
    const double half = std::ldexp(1.0, exponent - 1);
    // Offsets of exactly half a last place, its negative, three halves, slightly above and below
    // half, and a quarter.
    for (double y : {half, -half, 3 * half, half * (1 + 0x1p-50), half * (1 - 0x1p-50), half * 0x1p-1}) {
      const Operand offset = OfDouble(y);
      // Both orders are tried, since subtraction and division are not symmetric.
      ASSERT_TRUE(checker.Everything(x, offset) && checker.Everything(offset, x));
    }
    // Odd 64-bit significands times 3 make 65 bits: always a tie.
    const std::uint64_t odd = (Top + operands.Bits() % 0x2AAAAAAAAAAAAAAA) | 1;
    ASSERT_TRUE(checker.Everything(Scaled(false, odd, exponent), OfDouble(3.0)));
    // Two doubles with odd significands whose product has 65 bits.
    const std::uint64_t a = (operands.Bits() >> 11) | (std::uint64_t{1} << 52) | 1;
    const std::uint64_t b = (operands.Bits() >> 51) | (std::uint64_t{1} << 12) | 1;
    // The bit length comes from the high 64 bits of the 128-bit product. The product of a 53-bit
    // and a 13-bit integer is always above 2^64.
    if (128 - std::countl_zero(static_cast<std::uint64_t>((static_cast<Wide>(a) * b) >> 64)) == 65) {
      ASSERT_TRUE(checker.Everything(Scaled(false, a, exponent), Scaled(true, b, -exponent)));
    }
  }
  EXPECT_GT(checker.Count(), 6000000);
}

TEST(ExtendedAgainstX87, TiesAtThe53BitBoundary) {
  Operands operands(3);
  Checker checker;
  for (int n = 0; n < 100000; ++n) {
    // A double plus half its last place, or just off it by less than the
    // 64-bit rounding sees: the 64 bits then hold the tie and the second
    // rounding goes to even.
    double d;
    // The shift clears the sign bit, so d is positive. Zero, non-finite values and values above
    // 2^1000 are drawn again.
    do d = std::bit_cast<double>(operands.Bits() >> 1);
    while (!std::isfinite(d) || d > 0x1p1000 || d == 0);
    // The exponent of d's last place, held at -1074 for subnormals, whose last place is fixed
    // there.
    const int unitExponent = std::max(std::ilogb(d) - 52, -1074);
    for (int below : {0, 11, 12, 13, 20, 60}) {
      const double half = std::ldexp(1.0, unitExponent - 1);
      // For a normal d, the 64-bit last place is 11 places below d's. An offset of 11 stays
      // visible after the first rounding, 12 is itself a 64-bit tie, and 13 or more vanishes,
      // leaving the exact tie.
      const double off = below == 0 ? 0.0 : std::ldexp(1.0, unitExponent - below);
      ASSERT_TRUE(checker.Everything(OfDouble(d), OfDouble(half + off)));
      ASSERT_TRUE(checker.Everything(OfDouble(d), OfDouble(half - off)));
    }
  }
  // Plant counts times ratios whose exact product lies within one 64-bit
  // last place of a 53-bit midpoint: the products of the model's rules that
  // two roundings can take to another double than one would.
  int found = 0;
  while (found < 5000) {
    // At least 4096, which has 13 bits. Times a 53-bit ratio significand, the product has at least
    // 65 bits, so the 64-bit rounding always drops something.
    const auto plants = static_cast<std::uint64_t>(4096 + operands.Bits() % (2147483647 - 4096));
    // A ratio in [0.001, 1).
    const double ratio = 0.001 + static_cast<double>(operands.Bits() >> 11) * 0x1p-53 * 0.999;
    // The ratio's 53-bit significand as an integer, bit 52 set.
    const auto ratioSignificand = static_cast<std::uint64_t>(std::ldexp(ratio, 52 - std::ilogb(ratio)));
    const Wide product = static_cast<Wide>(plants) * ratioSignificand;
    const int bits = 128 - (static_cast<std::uint64_t>(product >> 64) != 0
                                ? std::countl_zero(static_cast<std::uint64_t>(product >> 64))
                                : 64 + std::countl_zero(static_cast<std::uint64_t>(product)));
    // below is the part under the 53-bit cut, midpoint is half a 53-bit last place, and
    // lastPlace64 is one 64-bit last place.
    const Wide below = product & ((static_cast<Wide>(1) << (bits - 53)) - 1);
    const Wide midpoint = static_cast<Wide>(1) << (bits - 54);
    const Wide lastPlace64 = static_cast<Wide>(1) << (bits - 64);
    // Keeps only products within one 64-bit last place of the 53-bit midpoint.
    if ((below > midpoint ? below - midpoint : midpoint - below) > lastPlace64) continue;
    ++found;
    ASSERT_TRUE(checker.Everything(OfDouble(static_cast<double>(plants)), OfDouble(ratio)));
  }
  EXPECT_GT(checker.Count(), 6000000);
}

// The rules as the model wrote them in x87 `long double` before TExtended
// took its place, the reference for the model's own use of TExtended.
std::int32_t X87Outcome(std::int32_t plants, double lower, double upper, double v, bool drawsRatio) {
  // Class 0 scales plants by lower without a draw and leaves ratio at 1. Other classes draw ratio
  // = lower + v * (upper - lower) and scale by it. For example, 1000 plants at ratio 0.5 give
  // scaled 500; 500 * 0.5 = 250 is at least 1, so the result is 500.
  double ratio = 1.0;
  double scaled;
  if (!drawsRatio) {
    scaled = static_cast<double>(static_cast<long double>(plants) * lower);
  } else {
    const long double low = lower;
    ratio = static_cast<double>(low + static_cast<long double>(v) * (upper - low));
    scaled = static_cast<double>(static_cast<long double>(plants) * ratio);
  }
  // Each assignment stores a double, so rounding to double happens exactly where the assignments
  // are. The survival test then uses the long double product.
  if (static_cast<long double>(scaled) * ratio >= 1.0L)
    return static_cast<std::int32_t>(static_cast<long double>(scaled) + 0.5L);
  return 0;
}

// Each share is divided in long double, added to the previous stored double, and stored again. For
// example, counts {1, 1, 2} give 0.25, 0.5, 1.
std::vector<double> X87Cumulative(std::span<const std::int64_t> counts) {
  std::int64_t sum = 0;
  for (std::int64_t c : counts) sum += c;
  std::vector<double> cumulative;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const long double share = static_cast<long double>(counts[i]) / static_cast<long double>(sum);
    cumulative.push_back(static_cast<double>(i == 0 ? share : share + cumulative.back()));
  }
  return cumulative;
}

std::int32_t X87TenthsOfPercent(std::int32_t extinctRuns, std::int32_t runs) {
  // No runs gives share 0. Otherwise, 1 of 3 gives a share of about 0.3333, times 1000 plus 0.5 is
  // about 333.83, which truncates to 333.
  const double share = runs > 0 ? static_cast<double>(static_cast<long double>(extinctRuns) / runs) : 0.0;
  return static_cast<std::int32_t>(static_cast<long double>(share) * 1000 + 0.5L);
}

// One transition per class, each putting every draw into its class.
struct ClassTransitions {
  // With fewer than six bounds, each class's counts are cut to bounds.size().
  explicit ClassTransitions(std::span<const double> bounds) {
    for (std::size_t cls = 0; cls < bounds.size(); ++cls) {
      std::array<std::int64_t, 6> counts{};
      counts[cls] = 1;
      transitions[cls].SetRanges(bounds);
      transitions[cls].SetCounts(std::span(counts).first(bounds.size()));
    }
  }
  std::array<TTransition, 6> transitions;
};

// ChangeCount with the ratio drawn from `ratioState` against the x87 rules.
::testing::AssertionResult SameOutcome(ClassTransitions& classes, std::span<const double> bounds, std::size_t cls,
                                       std::int32_t plants, std::uint32_t ratioState) {
  TTransition& transition = classes.transitions[cls];
  transition.Random().Seed = StateBefore(ratioState, cls == 0 ? 1 : 2);
  const std::int32_t computed = transition.ChangeCount(plants);
  // The 32-bit ratio state scaled to [0, 1). For example, 0x80000000 gives 0.5.
  const double v = ratioState * 0x1p-32;
  // Class 0 takes its own bound as the scale. Class k draws between bounds k - 1 and k.
  const std::int32_t x87 = cls == 0 ? X87Outcome(plants, bounds[0], 0.0, 0.0, false)
                                    : X87Outcome(plants, bounds[cls - 1], bounds[cls], v, true);
  if (computed == x87) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "class " << cls << ", " << plants << " plants, ratio state " << ratioState
                                       << ": " << computed << ", x87 " << x87;
}

constexpr std::int32_t CraftedPlants[] = {1,    2,    3,    4,    5,    7,    10,   31,         316,        999,
                                          1000, 1499, 1500, 1501, 2499, 2500, 3162, 1073741824, 2147483646, 2147483647};
// States at both ends and the middle put the drawn ratio at, next to, and halfway between the
// bounds.
constexpr std::uint32_t CraftedRatioStates[] = {0, 1, 2, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};

TEST(ModelAgainstX87, EveryClassAtItsBoundsWithTheLargestPlantCounts) {
  ClassTransitions classes(ChangeBounds);
  for (std::size_t cls = 0; cls < ChangeBounds.size(); ++cls)
    for (std::int32_t plants : CraftedPlants)
      for (std::uint32_t state : CraftedRatioStates)
        ASSERT_TRUE(SameOutcome(classes, ChangeBounds, cls, plants, state));
}

TEST(ModelAgainstX87, RandomMeshesAndDraws) {
  ClassTransitions classes(ChangeBounds);
  std::mt19937_64 random(4);
  for (int n = 0; n < 1000000; ++n) {
    // A quarter of the plant counts are 1 to 20 and a quarter are up to 4000. The rest span the
    // whole int32 range.
    const auto pick = random() % 4;
    const auto plants = static_cast<std::int32_t>(pick == 0   ? 1 + random() % 20
                                                  : pick == 1 ? 1 + random() % 4000
                                                              : 1 + random() % 2147483647);
    ASSERT_TRUE(SameOutcome(classes, ChangeBounds, random() % 6, plants, static_cast<std::uint32_t>(random())));
  }
}

TEST(ModelAgainstX87, OtherBoundsDownToSubnormalOnes) {
  std::mt19937_64 random(5);
  for (int trial = 0; trial < 2000; ++trial) {
    std::array<double, 6> bounds;
    for (double& b : bounds) {
      const auto pick = random() % 5;
      // Bounds drawn from zeros, ones, subnormals, tiny scaled values and [0, 1). They are sorted
      // next, so they rise.
      b = pick == 0   ? 0.0
          : pick == 1 ? 1.0
          : pick == 2 ? std::bit_cast<double>(random() % 0x0010000000000000)  // subnormal
          : pick == 3 ? std::ldexp(static_cast<double>(random() >> 11), -53 - static_cast<int>(random() % 1000))
                      : static_cast<double>(random() >> 11) * 0x1p-53;
    }
    std::sort(bounds.begin(), bounds.end());
    ClassTransitions classes(bounds);
    for (int n = 0; n < 200; ++n) {
      const std::size_t cls = random() % 6;
      // Even n step through all twenty crafted plant counts.
      const auto plants = n % 2 ? static_cast<std::int32_t>(1 + random() % 2147483647) : CraftedPlants[n % 20];
      // Every third n uses a crafted ratio state.
      const auto state = static_cast<std::uint32_t>(n % 3 ? random() : CraftedRatioStates[n % 6]);
      ASSERT_TRUE(SameOutcome(classes, bounds, cls, plants, state)) << "trial " << trial;
    }
  }
}

TEST(ModelAgainstX87, SurvivalProductsWithinTwoToTheMinus60OfOne) {
  // The scaled count times the ratio, for the doubles nearest 1 / ratio:
  // products that the 64-bit rounding may carry onto 1 or keep below it.
  std::mt19937_64 random(6);
  Checker checker;
  int found = 0;
  while (found < 20000) {
    const double ratio = 0.001 + static_cast<double>(random() >> 11) * 0x1p-53 * 0.999;
    const double nearest = 1.0 / ratio;
    // 1 / ratio and its two neighbouring doubles. The nearest value is at most 1000, so the step
    // toward 2000 goes up.
    for (double scaled : {std::nextafter(nearest, 0.0), nearest, std::nextafter(nearest, 2000.0)}) {
      const long double product = static_cast<long double>(scaled) * ratio;
      // Only products within 2^-60 of 1 count toward the 20000.
      if (std::fabs(product - 1.0L) > 0x1p-60L) continue;
      ++found;
      ASSERT_TRUE(checker.Everything(OfDouble(scaled), OfDouble(ratio)));
      // The survival test itself must also decide the same way as x87.
      ASSERT_EQ(TExtended(scaled) * ratio >= 1.0, product >= 1.0L) << std::hexfloat << scaled << " * " << ratio;
    }
  }
}

TEST(ModelAgainstX87, CumulativeValues) {
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 200000; ++trial) {
    std::array<std::int64_t, 6> counts;
    for (std::int64_t& c : counts) {
      const auto pick = random() % 4;
      // Counts from -100 to 99 are included. Sets after which the transition is not ready are
      // skipped.
      c = pick == 0   ? static_cast<std::int64_t>(random() % 10)
          : pick == 1 ? static_cast<std::int64_t>(random() % 1000)
          : pick == 2 ? static_cast<std::int64_t>(random() % 2147483648)
                      : static_cast<std::int64_t>(random() % 200) - 100;
    }
    TTransition transition;
    transition.SetRanges(ChangeBounds);
    transition.SetCounts(counts);
    if (!transition.IsReady()) continue;
    const std::vector<double> x87 = X87Cumulative(counts);
    for (std::size_t i = 0; i < counts.size(); ++i)
      ASSERT_TRUE(SameBits(transition.Cumulative()[i], x87[i])) << "trial " << trial << ", class " << i;
  }
}

TEST(ModelAgainstX87, RatesOfEveryShareUpTo1500RunsAndOfLargeOnes) {
  // Every extinct count for every run count up to 1500, about 1.1 million pairs.
  for (std::int32_t runs = 0; runs <= 1500; ++runs)
    for (std::int32_t extinct = 0; extinct <= runs; ++extinct)
      ASSERT_EQ(ExtinctTenthsOfPercent(extinct, runs), X87TenthsOfPercent(extinct, runs)) << extinct << " of " << runs;
  std::mt19937_64 random(8);
  for (int n = 0; n < 200000; ++n) {
    const auto runs = static_cast<std::int32_t>(1 + random() % 2147483647);
    const auto extinct = static_cast<std::int32_t>(n % 2 ? random() % (static_cast<std::uint64_t>(runs) + 1)
                                                         : static_cast<std::uint64_t>(runs / 2000) * (random() % 2001));
    ASSERT_EQ(ExtinctTenthsOfPercent(extinct, runs), X87TenthsOfPercent(extinct, runs)) << extinct << " of " << runs;
  }
}

}  // namespace

#endif
