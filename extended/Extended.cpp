#include "extended/Extended.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace {

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

int LeadingZeros(std::uint64_t upper, std::uint64_t lower) {
  return upper != 0 ? std::countl_zero(upper) : 64 + std::countl_zero(lower);
}

// A double's bits and back (std::bit_cast, which not every library has yet).
std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double DoubleOf(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Whether a value kept to `kept` with `rest` below it, where `half` is half a
// unit of the last place kept, rounds up to nearest with ties to even.
bool RoundsUp(std::uint64_t kept, std::uint64_t rest, std::uint64_t half) {
  return rest > half || (rest == half && (kept & 1) != 0);
}

}  // namespace

TExtended::TExtended(bool negative, std::uint64_t magnitude, int exponent) : FNegative(negative) {
  if (magnitude == 0) return;
  const int shift = std::countl_zero(magnitude);
  FSignificand = magnitude << shift;
  FExponent = exponent - shift;
}

TExtended::TExtended(double value) {
  const std::uint64_t bits = BitsOf(value);
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  assert(field != 0x7FF && "finite values only");
  // A normal double carries its leading 1 implicitly; a subnormal one has the
  // exponent of the smallest normal and no leading 1.
  *this = field == 0 ? TExtended(bits >> 63 != 0, fraction, -1074)
                     : TExtended(bits >> 63 != 0, fraction | (std::uint64_t{1} << 52), field - 1075);
}

// REQUIRES: `wide` is exact, or its top bit is at most one place below bit
// 127 and only its lowest bit stands for bits lost, so that this bit stays far
// below the halfway bit and only tells that the value lies off where it stands.
TExtended TExtended::Rounded(bool negative, TWide wide, int exponent) {
  const int shift = LeadingZeros(static_cast<std::uint64_t>(wide >> 64), static_cast<std::uint64_t>(wide));
  wide <<= shift;
  exponent -= shift;
  auto upper = static_cast<std::uint64_t>(wide >> 64);
  exponent += 64;
  // The lower 64 bits are everything below the 64 kept, so they alone decide.
  if (RoundsUp(upper, static_cast<std::uint64_t>(wide), TopBit)) {
    if (++upper == 0) {  // carried to 2^64
      upper = TopBit;
      ++exponent;
    }
  }
  return TExtended(negative, upper, exponent);
}

TExtended operator+(const TExtended& a, const TExtended& b) {
  if (b.FSignificand == 0) {
    // -0 + -0 is -0; every other sum of zeros is +0.
    if (a.FSignificand == 0) return TExtended(a.FNegative && b.FNegative, 0, 0);
    return a;
  }
  if (a.FSignificand == 0) return b;

  const bool aLarger = a.FExponent > b.FExponent || (a.FExponent == b.FExponent && a.FSignificand >= b.FSignificand);
  const TExtended& larger = aLarger ? a : b;
  const TExtended& smaller = aLarger ? b : a;
  // Both significands sit in the upper halves of 128 bits; the smaller one is
  // then moved down to the larger one's exponent. Up to 64 places it loses
  // nothing (the lower half takes what it shifts out), so the sum or
  // difference is exact. Further down the smaller value lies below the larger
  // one's last place by more than 2^64 times, and one lowest bit standing for
  // what was lost decides the rounding as the exact bits would.
  const TExtended::TWide x = static_cast<TExtended::TWide>(larger.FSignificand) << 64;
  TExtended::TWide y = static_cast<TExtended::TWide>(smaller.FSignificand) << 64;
  const int shift = larger.FExponent - smaller.FExponent;
  if (shift >= 128) {
    y = 1;
  } else if (shift > 0) {
    const bool lost = (y & ((static_cast<TExtended::TWide>(1) << shift) - 1)) != 0;
    y = (y >> shift) | static_cast<TExtended::TWide>(lost);
  }
  const int exponent = larger.FExponent - 64;

  if (larger.FNegative == smaller.FNegative) {
    const TExtended::TWide sum = x + y;
    if (sum < x)  // carried past 128 bits: halve, keeping the bit shifted out as one lost
      return TExtended::Rounded(larger.FNegative, (sum >> 1) | (sum & 1) | (static_cast<TExtended::TWide>(1) << 127),
                                exponent + 1);
    return TExtended::Rounded(larger.FNegative, sum, exponent);
  }
  // x >= y, since |larger| >= |smaller|. An exact cancellation gives +0.
  const TExtended::TWide difference = x - y;
  if (difference == 0) return TExtended();
  return TExtended::Rounded(larger.FNegative, difference, exponent);
}

TExtended operator*(const TExtended& a, const TExtended& b) {
  const bool negative = a.FNegative != b.FNegative;
  if (a.FSignificand == 0 || b.FSignificand == 0) return TExtended(negative, 0, 0);
  // Two 64-bit significands multiply to at most 128 bits: the product is exact.
  return TExtended::Rounded(negative, static_cast<TExtended::TWide>(a.FSignificand) * b.FSignificand,
                            a.FExponent + b.FExponent);
}

TExtended operator/(const TExtended& a, const TExtended& b) {
  assert(b.FSignificand != 0 && "no quotient by zero");
  const bool negative = a.FNegative != b.FNegative;
  if (a.FSignificand == 0) return TExtended(negative, 0, 0);
  // The dividend is moved up so that the integer quotient has exactly 64
  // bits: a / b lies in [1, 2) when a >= b, else in (1/2, 1).
  const int up = a.FSignificand >= b.FSignificand ? 63 : 64;
  const TExtended::TWide dividend = static_cast<TExtended::TWide>(a.FSignificand) << up;
  auto quotient = static_cast<std::uint64_t>(dividend / b.FSignificand);
  const auto remainder = static_cast<std::uint64_t>(dividend % b.FSignificand);
  int exponent = a.FExponent - b.FExponent - up;
  // The exact quotient is quotient + remainder / b: the remainder against half
  // the divisor places it below, on or above the halfway point.
  const TExtended::TWide twice = static_cast<TExtended::TWide>(remainder) * 2;
  if (twice > b.FSignificand || (twice == b.FSignificand && (quotient & 1) != 0)) {
    if (++quotient == 0) {
      quotient = TopBit;
      ++exponent;
    }
  }
  return TExtended(negative, quotient, exponent);
}

std::weak_ordering operator<=>(const TExtended& a, const TExtended& b) {
  const bool aZero = a.FSignificand == 0;
  const bool bZero = b.FSignificand == 0;
  if (aZero && bZero) return std::weak_ordering::equivalent;
  if (aZero) return b.FNegative ? std::weak_ordering::greater : std::weak_ordering::less;
  if (bZero) return a.FNegative ? std::weak_ordering::less : std::weak_ordering::greater;
  if (a.FNegative != b.FNegative) return a.FNegative ? std::weak_ordering::less : std::weak_ordering::greater;
  // Normalised significands: the larger exponent is the larger magnitude.
  const std::weak_ordering magnitude =
      a.FExponent != b.FExponent ? a.FExponent <=> b.FExponent : a.FSignificand <=> b.FSignificand;
  return a.FNegative ? 0 <=> magnitude : magnitude;
}

double TExtended::ToDouble() const {
  const std::uint64_t sign = static_cast<std::uint64_t>(FNegative) << 63;
  if (FSignificand == 0) return DoubleOf(sign);
  // 2^e <= |value| < 2^(e + 1). A normal double keeps the top 53 of the 64
  // bits; a subnormal one ends at 2^-1074 and keeps fewer.
  const int e = FExponent + 63;
  const int dropped = e >= -1022 ? 11 : 11 + (-1022 - e);
  std::uint64_t kept = 0;
  if (dropped < 64) {
    const std::uint64_t unit = std::uint64_t{1} << dropped;
    kept = FSignificand >> dropped;
    if (RoundsUp(kept, FSignificand & (unit - 1), unit >> 1)) ++kept;
  } else if (dropped == 64) {
    kept = FSignificand > TopBit ? 1 : 0;  // above half the smallest subnormal; a tie goes to the even 0
  }
  // A normal result adds its exponent field to the significand without its
  // leading 1, so that rounding up to 2^53 carries into the exponent; a
  // subnormal one is its significand, and rounding up to 2^52 makes it the
  // smallest normal double.
  const std::uint64_t magnitude =
      e >= -1022 ? (static_cast<std::uint64_t>(e + 1023) << 52) + kept - (std::uint64_t{1} << 52) : kept;
  assert((magnitude >> 52) < 0x7FF && "within the range of double");
  return DoubleOf(sign | magnitude);
}

std::int64_t TExtended::Truncated() const {
  if (FSignificand == 0 || FExponent <= -64) return 0;
  assert((FExponent < 0 || (FExponent == 0 && FNegative && FSignificand == TopBit)) && "within 64-bit integers");
  const std::uint64_t magnitude = FExponent < 0 ? FSignificand >> -FExponent : FSignificand;
  return static_cast<std::int64_t>(FNegative ? ~magnitude + 1 : magnitude);
}
