// libFuzzer target: the arithmetic and the exact curves under any operands,
// held to what their callers rely on. The first byte picks the check:
//   extended operations bit for bit as the x87 unit gives them (x86-64 only);
//   TruncProduct as the truncated extended product;
//   TryStrToInt as its contract reads, and IntToStr read back;
//   the wide period step as the rules' ChangeCount, mesh by mesh, ending in
//   the same random state;
//   the backward walk within 1e-12 of the forward one from each class's plants;
//   walks side by side in lanes bit for bit as each walk alone;
//   the curves and their bounds probabilities, rising, low <= best <= high.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "assess/ExactExtinction.h"
#include "assess/Uncertainty.h"
#include "extended/Extended.h"
#include "model/uPopulation.h"
#include "model/uTransition.h"
#include "platform/Convert.h"
#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// A finite double of any bits, its exponent kept within `maxExponent` so that
// the operations' results stay within double's range.
double Operand(FuzzedDataProvider& in, int maxExponent) {
  double value = 0;
  const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) return 1.5;
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  return std::ldexp(fraction, std::clamp(exponent, -maxExponent, maxExponent));
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// TExtended and the x87 long double agree in sign, significand and exponent.
bool SameBits(const TExtended& x, long double expected) {
  unsigned char bytes[10];
  std::memcpy(bytes, &expected, sizeof bytes);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  const unsigned signAndExponent = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
  const bool negative = (signAndExponent >> 15) != 0;
  const int exponent = static_cast<int>(signAndExponent & 0x7FFF) - 16383 - 63;
  return significand == x.Significand() && (significand == 0 || (negative == x.Negative() && exponent == x.Exponent()));
}

void CheckExtended(FuzzedDataProvider& in) {
  const double a = Operand(in, 400);
  const double b = Operand(in, 400);
  const TExtended x = a;
  const TExtended y = b;
  const long double la = a;
  const long double lb = b;
  Check(SameBits(x + y, la + lb));
  Check(SameBits(x - y, la - lb));
  Check(SameBits(x * y, la * lb));
  if (b != 0) {
    Check(SameBits(x / y, la / lb));
    // A quotient of three operations: the roundings of the model's rates.
    const TExtended q = x * y / y + x;
    Check(SameBits(q, la * lb / lb + la));
    Check(q.ToDouble() == static_cast<double>(la * lb / lb + la));
  }
  Check((x < y) == (la < lb) && (x == y) == (la == lb));
  const long double product = la * lb;
  if (std::fabs(product) < 0x1p62L) Check((x * y).Truncated() == static_cast<std::int64_t>(product));
  const std::int64_t whole = in.ConsumeIntegral<std::int64_t>();
  Check(SameBits(TExtended(whole) * y, static_cast<long double>(whole) * lb));
}
#else
void CheckExtended(FuzzedDataProvider& /*in*/) {}
#endif

// Scales as the chart forms them, a length over a largest value, and the
// values near its multiples, whose products lie close to a whole number; or
// any bits.
void CheckTruncProduct(FuzzedDataProvider& in) {
  std::int32_t v = 0;
  double scale = 0;
  if (in.ConsumeBool()) {
    const auto length = in.ConsumeIntegralInRange<std::int32_t>(1, 1 << 20);
    const auto largest = in.ConsumeIntegralInRange<std::int32_t>(1, 1 << 20);
    scale = (TExtended(length) / largest).ToDouble();
    v = largest * in.ConsumeIntegralInRange<std::int32_t>(0, 2047 / std::max(1, length >> 10)) +
        in.ConsumeIntegralInRange<std::int32_t>(-2, 2);
  } else {
    v = in.ConsumeIntegral<std::int32_t>();
    scale = Operand(in, 40);
  }
  const TExtended product = TExtended(v) * scale;
  const double magnitude = std::fabs(product.ToDouble());
  if (!(magnitude < 0x1p31)) return;
  Check(TruncProduct(v, scale) == Trunc(product));
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
  Check(TruncProduct(v, scale) == static_cast<std::int32_t>(static_cast<long double>(v) * scale));
#endif
}

// TryStrToInt as its header states it, read character by character.
bool ContractReading(const std::string& text, std::int32_t& value) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const auto hexDigit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::size_t digits = i;
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0)
    digits = i + 2;
  else if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X'))
    digits = i + 1;
  if (digits > i) {
    const std::size_t count = text.size() - digits;
    if (count < 1 || count > 8) return false;
    std::uint32_t bits = 0;
    for (std::size_t k = digits; k < text.size(); ++k) {
      if (hexDigit(text[k]) < 0) return false;
      bits = bits << 4 | static_cast<std::uint32_t>(hexDigit(text[k]));
    }
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  if (i >= text.size()) return false;
  std::int64_t magnitude = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[k] - '0'), std::int64_t{1} << 40);
  }
  const std::int64_t signed_ = negative ? -magnitude : magnitude;
  if (signed_ < std::numeric_limits<std::int32_t>::min() || signed_ > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(signed_);
  return true;
}

void CheckNumberReading(FuzzedDataProvider& in) {
  const std::string text = in.ConsumeRandomLengthString(24);
  std::int32_t read = 12345;
  std::int32_t expected = 12345;
  const bool accepted = TryStrToInt(text, read);
  Check(accepted == ContractReading(text, expected));
  Check(read == expected);  // left alone where refused
  const std::u16string wide(text.begin(), text.end());
  std::int32_t readWide = 12345;
  Check(TryStrToInt(wide, readWide) == accepted && readWide == read);
  const auto number = in.ConsumeIntegral<std::int32_t>();
  std::int32_t back = 0;
  Check(TryStrToInt(IntToStr(number), back) && back == number);
}

std::array<std::int64_t, 6> ChangeCounts(FuzzedDataProvider& in, std::int64_t most) {
  std::array<std::int64_t, 6> counts{};
  for (std::int64_t& count : counts) count = in.ConsumeIntegralInRange<std::int64_t>(0, most);
  if (std::all_of(counts.begin(), counts.end(), [](std::int64_t c) { return c == 0; })) counts[0] = 1;
  return counts;
}

void CheckWideStep([[maybe_unused]] FuzzedDataProvider& in) {
#ifdef VANTERRA_VECTOR_STEP
  const std::array<std::int64_t, 6> counts = ChangeCounts(in, 1000);
  TTransition wide;
  wide.SetRanges(ChangeBounds);
  wide.SetCounts(counts);
  wide.Random().Seed = in.ConsumeIntegral<std::uint32_t>();
  TTransition rules = wide;
  std::vector<std::int32_t> meshes(in.ConsumeIntegralInRange<std::size_t>(1, 300));
  for (std::int32_t& plants : meshes) plants = in.ConsumeIntegralInRange<std::int32_t>(1, ClassPlants.back());
  std::vector<std::int32_t> stepped = meshes;
  ChangeCountsInWideVectors(wide, stepped);
  for (std::size_t i = 0; i < meshes.size(); ++i) Check(stepped[i] == rules.ChangeCount(meshes[i]));
  Check(wide.Random().Seed == rules.Random().Seed);
#endif
}

std::array<double, 6> Shares(FuzzedDataProvider& in) { return ClassShares(ChangeCounts(in, 1'000'000)); }

void CheckForwardAgainstBackward(FuzzedDataProvider& in) {
  const std::array<double, 6> shares = Shares(in);
  const TClassCurves backward = ClassEmptyCurves(shares);
  const std::size_t c = in.ConsumeIntegralInRange<std::size_t>(0, ClassPlants.size() - 1);
  const TExtinctionCurve forward = MeshEmptyCurve(ClassPlants[c], shares);
  for (int s = 0; s <= Periods; ++s) Check(std::fabs(backward[c][s] - forward[s]) <= 1e-12);
}

void CheckLanes(FuzzedDataProvider& in) {
  std::array<std::array<double, 6>, CurveLanes> shares{};
  for (auto& lane : shares) lane = Shares(in);
  const int plantPeriods = in.ConsumeIntegralInRange(0, Periods);
  const std::array<TClassWalk, CurveLanes> together = ClassWalks(shares, plantPeriods);
  for (std::size_t lane = 0; lane < CurveLanes; ++lane) Check(together[lane] == ClassWalk(shares[lane], plantPeriods));
}

void CheckBounds(FuzzedDataProvider& in) {
  const std::array<std::int64_t, 6> weighed = ChangeCounts(in, 1000);
  TMeshes meshes;
  for (std::int32_t& count : meshes.Known)
    count = in.ConsumeIntegralInRange<std::int32_t>(0, std::numeric_limits<std::int32_t>::max() / 8);
  if (std::all_of(meshes.Known.begin(), meshes.Known.end(), [](std::int32_t k) { return k == 0; })) meshes.Known[0] = 1;
  meshes.Unknown = in.ConsumeIntegralInRange<std::int32_t>(0, std::numeric_limits<std::int32_t>::max() / 2);
  const TClassWalk walk = ClassWalk(ClassShares(weighed));
  const TExtinctionCurve best = BestExtinction(walk.Empty, meshes);
  const TExtinctionBounds bounds = UncertainExtinction(walk, meshes, weighed, in.ConsumeIntegralInRange(0, 8));
  for (int s = 0; s <= Periods; ++s) {
    for (const TExtinctionCurve* curve : {&best, &bounds.Low, &bounds.High}) {
      Check((*curve)[s] >= 0 && (*curve)[s] <= 1);
      Check(s == 0 || (*curve)[s] >= (*curve)[s - 1]);
    }
    Check(bounds.Low[s] <= best[s] && best[s] <= bounds.High[s]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
      CheckExtended(in);
      break;
    case 1:
      CheckTruncProduct(in);
      break;
    case 2:
      CheckNumberReading(in);
      break;
    case 3:
      CheckWideStep(in);
      break;
    case 4:
      CheckForwardAgainstBackward(in);
      break;
    case 5:
      CheckLanes(in);
      break;
    default:
      CheckBounds(in);
      break;
  }
  return 0;
}
