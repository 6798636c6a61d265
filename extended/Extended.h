#pragma once
// Real arithmetic in the 80-bit extended format, the same on every machine.
//
// The model forms its products, sums and quotients with a 64-bit significand,
// rounded to nearest with ties to even after every operation, and rounds to
// double (again to nearest, ties to even) only where a value is stored. That
// is the x87 extended format of GCC and clang on x86, where `long double` is
// the machine's own type; elsewhere `long double` has 53 or 113 bits and gives
// other roundings. TExtended does the same operations with integer arithmetic
// alone, so it yields the same bit pattern on every compiler and processor;
// on x86 it is checked against `long double`, bit for bit.
//
// Every operation is exact in the one sense that matters: its integer steps
// hold the exact result (or, for a quotient, the exact remainder), so the one
// rounding to 64 bits is decided on the exact value, as the x87 unit decides it.
//
// REQUIRES: finite operands; no quotient by zero; results within the range of
// double when converted to it, and within 64-bit integers when truncated. The
// exponent is an int, so no sum, product or quotient of the values the model
// meets (doubles, 64-bit integers and what they make) can leave its range: no
// overflow or underflow, as in the x87 format's wide exponent.

#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#ifndef __SIZEOF_INT128__
#error "TExtended needs unsigned __int128 (GCC or clang)"
#endif

class TExtended {
 public:
  constexpr TExtended() = default;
  // Exact: a double's 53 bits and any 64-bit integer fit in 64.
  TExtended(double value);  // NOLINT(google-explicit-constructor): mixes with doubles as long double does
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool>)
      TExtended(Integer value)  // NOLINT(google-explicit-constructor): as above, for integers
      : TExtended(IsNegative(value), Magnitude(value), 0) {}

  friend TExtended operator+(const TExtended& a, const TExtended& b);
  friend TExtended operator-(const TExtended& a, const TExtended& b) { return a + -b; }
  friend TExtended operator*(const TExtended& a, const TExtended& b);
  // REQUIRES: b is not zero.
  friend TExtended operator/(const TExtended& a, const TExtended& b);
  TExtended operator-() const {
    TExtended negated = *this;
    negated.FNegative = !negated.FNegative;
    return negated;
  }

  // Exact comparison; -0 and +0 are equal.
  friend std::weak_ordering operator<=>(const TExtended& a, const TExtended& b);
  friend bool operator==(const TExtended& a, const TExtended& b) { return (a <=> b) == 0; }

  // Rounded to the nearest double, ties to even, subnormal results included.
  // REQUIRES: below 2^1024 in magnitude.
  double ToDouble() const;
  // Truncated toward zero. REQUIRES: below 2^63 in magnitude.
  std::int64_t Truncated() const;

  // The value is (-1)^Negative * Significand * 2^Exponent, with the top bit of
  // the significand set, or a significand of 0 for zero (which keeps a sign).
  bool Negative() const { return FNegative; }
  std::uint64_t Significand() const { return FSignificand; }
  int Exponent() const { return FExponent; }

 private:
  // (-1)^negative * magnitude * 2^exponent, exactly: any magnitude, normalised here.
  TExtended(bool negative, std::uint64_t magnitude, int exponent);

  __extension__ typedef unsigned __int128 TWide;
  // The nonzero `wide` times 2^exponent, rounded to 64 bits.
  static TExtended Rounded(bool negative, TWide wide, int exponent);

  template <std::integral Integer>
  static constexpr bool IsNegative(Integer value) {
    if constexpr (std::is_signed_v<Integer>)
      return value < 0;
    else
      return false;
  }
  template <std::integral Integer>
  static constexpr std::uint64_t Magnitude(Integer value) {
    // Through the unsigned type, so that the most negative value has its magnitude.
    const auto bits = static_cast<std::uint64_t>(value);
    return IsNegative(value) ? ~bits + 1 : bits;
  }

  bool FNegative = false;
  int FExponent = 0;
  std::uint64_t FSignificand = 0;
};
