#pragma once
// Where `long double` is the x87 extended type (GCC or clang on x86), it is
// the reference TExtended is checked against, bit for bit.

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define VANTERRA_X87_LONG_DOUBLE 1

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "extended/Extended.h"

// The x87 value of a TExtended: its significand and exponent carry over exactly.
inline long double X87Of(const TExtended& x) {
  const long double magnitude = std::ldexp(static_cast<long double>(x.Significand()), x.Exponent());
  return x.Negative() ? -magnitude : magnitude;
}

// TExtended and long double agree in sign, significand and exponent.
inline ::testing::AssertionResult SameBits(const TExtended& x, long double expected) {
  // The x87 format: 64 significand bits with an explicit leading 1, then the
  // sign and a 15-bit exponent biased by 16383.
  unsigned char bytes[10];
  std::memcpy(bytes, &expected, sizeof bytes);
  std::uint64_t significand;
  std::memcpy(&significand, bytes, sizeof significand);
  const unsigned signAndExponent = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
  const bool negative = (signAndExponent >> 15) != 0;
  const int exponent = static_cast<int>(signAndExponent & 0x7FFF) - 16383 - 63;
  if (negative == x.Negative() && significand == x.Significand() && (significand == 0 || exponent == x.Exponent()))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "computed " << X87Of(x) << ", x87 " << expected;
}

inline ::testing::AssertionResult SameBits(double x, double expected) {
  if (std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "computed " << x << ", x87 " << expected;
}

#endif
