#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "redlist/Decimal.h"

namespace {

// The WebAssembly build writes and reads generation lengths with the C
// library; its texts must be the standard library's, byte for byte.
TEST(Decimal, PrintfFormsTheShortestTextAsTheStandardLibraryDoes) {
  for (const double v : {0.0,
                         -0.0,
                         1.0,
                         3.0,
                         15.0,
                         30.0,
                         60.0,
                         100.0,
                         100000.0,
                         1e15,
                         1e16,
                         1e17,
                         1e20,
                         1e21,
                         123456789012.0,
                         0.1,
                         0.5,
                         2.5,
                         1.0 / 3,
                         2.0 / 3,
                         1e-5,
                         1.5e-7,
                         12.375,
                         1e300,
                         5e-324,
                         1.7976931348623157e308,
                         -42.25,
                         7.0 / 3 * 5})
    EXPECT_EQ(ShortestDecimalFromPrintf(v), ShortestDecimal(v)) << v;
  std::mt19937_64 random(1);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (i % 2 == 0) v = static_cast<double>(random() % 100000) / static_cast<double>(1 + random() % 1000);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(ShortestDecimalFromPrintf(v), ShortestDecimal(v)) << v;
  }
}

TEST(Decimal, StrtodReadsWhatTheStandardLibraryReads) {
  for (const char* text :
       {"5", "30", "2.5", "-2.5", ".5",  "5.", "1e3", "1E-3", "1e+3", "0.1", "00012.50", "1e400", "-1e400", "",
        "-", ".",  "e3",  "1e",   "1e+", " 5", "5 ",  "+5",   "0x10", "inf", "nan",      "5a",    "1,5",    "１"}) {
    double a = -7, b = -7;
    const bool readA = ReadDecimalFromStrtod(text, a);
    const bool readB = ReadDecimal(text, b);
    EXPECT_EQ(readA, readB) << '"' << text << '"';
    EXPECT_EQ(a, b) << '"' << text << '"';
  }
}

}  // namespace
