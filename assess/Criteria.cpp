#include "assess/Criteria.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "redlist/CategoryTable.h"

// ThreatCategories holds the category table's threatened categories, each at its rank.
static_assert([] {
  for (std::size_t rank = 1; rank < ThreatCategories.size(); ++rank)
    if (CategoryKindOf(ThreatCategories[rank]) == nullptr ||
        CategoryKindOf(ThreatCategories[rank])->ThreatRank != static_cast<int>(rank))
      return false;
  return CategoryKindOf(ThreatCategories[0]) != nullptr && CategoryKindOf(ThreatCategories[0])->ThreatRank == 0;
}());

double THorizonRule::For(std::optional<double> generationYears) const {
  return std::min(LongestHorizonYears, std::max(Years, Generations * generationYears.value_or(0.0)));
}

std::string THorizonRule::Text() const {
  std::string text = YearsText(Years) + " y";
  if (Generations > 0) text += " or " + YearsText(Generations) + (Generations == 1 ? " generation" : " generations");
  return text;
}

namespace {

bool Compares(TComparison comparison, double quantity, double threshold) {
  switch (comparison) {
    case TComparison::AtLeast:
      return quantity >= threshold;
    case TComparison::AtMost:
      return quantity <= threshold;
    case TComparison::Below:
      return quantity < threshold;
  }
  return false;
}

}  // namespace

bool TCriterionTable::Meets(double quantity, const TThreshold& threshold) const {
  return Compares(Comparison, quantity, threshold.Value);
}

int ThreatRank(std::string_view category) {
  const TCategoryKind* kind = CategoryKindOf(category);
  return kind == nullptr ? 0 : kind->ThreatRank;
}

namespace {

// The rank of the table's threshold i (CR first).
int RankOf(std::size_t threshold) { return static_cast<int>(ThreatCategories.size() - 1 - threshold); }

const char* ComparisonText(TComparison comparison, bool met) {
  switch (comparison) {
    case TComparison::AtLeast:
      return met ? "≥" : "<";
    case TComparison::AtMost:
      return met ? "≤" : ">";
    case TComparison::Below:
      return met ? "<" : "≥";
  }
  return "";
}

std::string Formatted(const char* format, int digits, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, digits, value);
  return buffer;
}

}  // namespace

bool TCriterionDecision::MetAt(int rank) const {
  return rank >= 1 && rank < static_cast<int>(ThreatCategories.size()) &&
         Readings[ThreatCategories.size() - 1 - static_cast<std::size_t>(rank)].Met;
}

std::string TCriterionDecision::ReadingText(std::size_t threshold) const {
  const TThreshold& t = Table->Thresholds[threshold];
  const TReading& r = Readings[threshold];
  std::string text = Table->Quantity;
  if (r.Years) text += "(" + YearsText(*r.Years) + " y)";
  const std::string unit = Table->Percent ? " %" : "";
  // A probability too small to write in digits is written as a bound.
  if (Table->Percent && r.Quantity * 100 < LeastCitedPercent && t.Value * 100 > LeastCitedPercent)
    return text + " " + CitedProbability(r.Quantity) + unit + " " + ComparisonText(Table->Comparison, r.Met) + " " +
           ShownOnItsSide(t.Value, t.Value, Table->Percent) + unit;
  return text + " = " + ShownOnItsSide(r.Quantity, t.Value, Table->Percent) + unit + " " +
         ComparisonText(Table->Comparison, r.Met) + " " + ShownOnItsSide(t.Value, t.Value, Table->Percent) + unit;
}

std::string TCriterionDecision::Text() const {
  for (std::size_t i = 0; i < Readings.size(); ++i)
    if (Readings[i].Met) return ReadingText(i);
  return ReadingText(Readings.size() - 1);
}

TCriterionDecision DecideByTable(const TCriterionTable& table, std::optional<double> generationYears,
                                 const std::function<double(double years)>& quantityAt) {
  TCriterionDecision decision;
  decision.Table = &table;
  for (std::size_t i = 0; i < table.Thresholds.size(); ++i) {
    const TThreshold& t = table.Thresholds[i];
    TReading& r = decision.Readings[i];
    if (t.Horizon) r.Years = t.Horizon->For(generationYears);
    r.Quantity = quantityAt(r.Years.value_or(0.0));
    r.Met = table.Meets(r.Quantity, t);
    if (r.Met && decision.Category == "-") decision.Category = ThreatCategories[RankOf(i)];
  }
  return decision;
}

std::string ShownOnItsSide(double quantity, double threshold, bool percent) {
  if (std::isinf(quantity)) return "∞";
  // Percent in as few significant digits as stay on the threshold's side
  // (three at least); plants whole where they are, else in tenths or finer.
  // The side is that of an at-least comparison or its opposite: a rounded
  // quantity that stays on it stays on the side of every comparison but on
  // the threshold itself, which a finer digit leaves.
  const double scale = percent ? 100 : 1;
  const auto shown = [&](int digits) {
    if (percent) return Formatted("%.*g", digits, quantity * scale);
    if (digits == 0 && quantity == std::floor(quantity)) return Formatted("%.*f", 0, quantity);
    return Formatted("%.*f", std::max(digits, 1), quantity);
  };
  const auto onItsSide = [&](const std::string& text) {
    const double read = std::strtod(text.c_str(), nullptr);
    return Compares(TComparison::AtLeast, read, threshold * scale) ==
               Compares(TComparison::AtLeast, quantity * scale, threshold * scale) &&
           Compares(TComparison::AtMost, read, threshold * scale) ==
               Compares(TComparison::AtMost, quantity * scale, threshold * scale);
  };
  int digits = percent ? 3 : 0;
  std::string text = shown(digits);
  while (!onItsSide(text) && digits < 17) text = shown(++digits);
  return text;
}

std::string CitedProbability(double fraction) {
  const double percent = fraction * 100;
  if (percent < LeastCitedPercent) return "< " + ShownOnItsSide(LeastCitedPercent / 100, 1, true);
  // Two significant figures in fixed notation: "75", "7.5", "0.075".
  const double rounded = std::strtod(Formatted("%.*e", 1, percent).c_str(), nullptr);
  if (rounded >= 100 && percent < 100) {
    // Rounded, a probability short of certain would read "100": it keeps the
    // decimals that show it is not, and "> 99.999" above that, as the low end
    // reads "< 0.001".
    const double mostCited = 100 - LeastCitedPercent;
    for (int decimals = 1; decimals <= 3; ++decimals) {
      std::string text = Formatted("%.*f", decimals, percent);
      if (std::strtod(text.c_str(), nullptr) < 100 && percent <= mostCited) return text;
    }
    return "> " + Formatted("%.*f", 3, mostCited);
  }
  const int magnitude = static_cast<int>(std::floor(std::log10(rounded)));
  return Formatted("%.*f", std::max(0, 1 - magnitude), rounded);
}

std::string CitedReduction(double fraction) { return Formatted("%.*f", 0, fraction * 100); }

std::string CitedPlants(double plants) {
  if (std::isinf(plants)) return "∞";
  return Formatted("%.*f", 0, plants);
}

std::string YearsText(double years) { return Formatted("%.*g", 10, years); }

std::string CriteriaUsageText(const TCriterionTable& table, const std::string& before) {
  const auto comparison = [](TComparison c) {
    switch (c) {
      case TComparison::AtLeast:
        return ">=";
      case TComparison::AtMost:
        return "<=";
      case TComparison::Below:
        return "<";
    }
    return "";
  };
  std::string text;
  for (const TThreshold& t : table.Thresholds) {
    std::string code = &table == &CriterionD && std::string_view(t.Category) == "VU" ? "D1" : table.Code;
    code.resize(std::max<std::size_t>(code.size() + 1, 9), ' ');
    std::string quantity = table.Quantity;
    if (t.Horizon) quantity += "(" + t.Horizon->Text() + ")";
    const std::string value =
        table.Percent ? ShownOnItsSide(t.Value, t.Value, true) + " %" : ShownOnItsSide(t.Value, t.Value, false);
    text.append("  ").append(code).append(t.Category).append("  ").append(before).append(quantity).append(" ");
    text.append(comparison(table.Comparison)).append(" ").append(value).append("\n");
  }
  return text;
}
