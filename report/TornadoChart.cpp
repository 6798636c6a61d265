#include "report/TornadoChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assess/Criteria.h"
#include "platform/Canvas.h"
#include "report/CurveChart.h"

namespace {

constexpr int Top = 84;
constexpr int RowHeight = 38;
constexpr int BarHeight = 17;
constexpr int LabelLeft = 12;
constexpr int BarsCentre = 480;
constexpr int BarsHalf = 170;
constexpr int ValuesLeft = BarsCentre + BarsHalf + 16;

constexpr TColor Black{0, 0, 0};
constexpr TColor FewerBlue{70, 110, 200};
constexpr TColor MoreOrange{230, 140, 40};
constexpr TColor ChangedRed{200, 0, 0};
constexpr TColor RuleGrey{150, 150, 150};

const TCriterionDecision* A3Of(const TCriteriaDecisions& c) { return &c.A3; }
const TCriterionDecision* C1Of(const TCriteriaDecisions& c) { return &c.C1; }
const TCriterionDecision* C2aiOf(const TCriteriaDecisions& c) { return &c.C2ai; }
const TCriterionDecision* C2aiiOf(const TCriteriaDecisions& c) { return &c.C2aii; }
const TCriterionDecision* DOf(const TCriteriaDecisions& c) { return &c.D; }
const TCriterionDecision* EOf(const TCriteriaDecisions& c) { return &c.E; }

// One bar: a variant's quantity against the best estimate's.
struct TBar {
  bool Drawn = false;
  double Quantity = 0;
  bool Changes = false;
  std::string Listed;
};

struct TRow {
  std::string Label;
  TBar Fewer;
  TBar More;
  double Reach = 0;  // the larger move, for the order
};

TBar BarOf(const std::optional<TSensitivityVariant>& v, const TDecidingReading& reading,
           const std::string& baseListed) {
  if (!v) return {};
  const double q = reading.Quantity(v->Criteria);
  if (!std::isfinite(q)) return {};
  return {true, q, v->Listed != baseListed, v->Listed};
}

std::vector<TRow> Rows(const TSensitivity& s, const TDecidingReading& reading, double base) {
  std::vector<TRow> rows;
  for (const TSensitivityRow& r : s.Rows) {
    TRow row;
    row.Label =
        r.Input == AddedDiedOutMesh ? "追加の絶滅なし / no extra c1" : r.Input + " = " + std::to_string(r.Count);
    row.Fewer = BarOf(r.Lower, reading, s.Base.Listed);
    row.More = BarOf(r.Higher, reading, s.Base.Listed);
    for (const TBar* bar : {&row.Fewer, &row.More})
      if (bar->Drawn) row.Reach = std::max(row.Reach, std::abs(bar->Quantity - base));
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Reach > b.Reach; });
  return rows;
}

// How far a quantity moved, in two significant digits but never in powers of
// ten: points of a percent ("+0.42 pt", "-100 pt"), or plants ("-12", "+3162").
std::string MoveText(double move, bool percent) {
  const double shown = percent ? 100 * move : move;
  const double size = std::fabs(shown);
  const char* format = size >= 10 ? "%+.0f" : size >= 1 ? "%+.1f" : size >= 0.001 ? "%+.2g" : "%+.0f";
  char text[32];
  std::snprintf(text, sizeof text, format, size < 0.001 ? 0.0 : shown);
  return std::string(text) + (percent ? " pt" : "");
}

}  // namespace

double TDecidingReading::Quantity(const TCriteriaDecisions& criteria) const {
  return Of(criteria)->Readings[Threshold].Quantity;
}

std::string TDecidingReading::Name(const TCriteriaDecisions& criteria) const {
  const TCriterionDecision& d = *Of(criteria);
  const std::optional<double>& years = d.Readings[Threshold].Years;
  return std::string(d.Table->Quantity) + (years ? "(" + YearsText(*years) + " y)" : "");
}

std::string TDecidingReading::Shown(const TCriteriaDecisions& criteria) const {
  const TCriterionDecision& d = *Of(criteria);
  const TCriterionTable& table = *d.Table;
  return ShownOnItsSide(Quantity(criteria), table.Thresholds[Threshold].Value, table.Percent) +
         (table.Percent ? " %" : "");
}

TDecidingReading DecidingReading(const TSensitivityVariant& base) {
  const int rank = ThreatRank(base.Listed);
  if (rank == 0) return {EOf, 2};
  const std::size_t threshold = static_cast<std::size_t>(3 - rank);
  const TCriteriaDecisions& c = base.Criteria;
  // A3 and C decide only where a decline was observed (Listing.h).
  if (c.ContinuingDecline() && ThreatRank(c.A3.Category) == rank) return {A3Of, threshold};
  if (c.ContinuingDecline() && ThreatRank(c.CategoryC()) == rank) {
    if (c.C1.MetAt(rank)) return {C1Of, threshold};
    return {c.C2ai.MetAt(rank) ? C2aiOf : C2aiiOf, threshold};
  }
  if (ThreatRank(c.D.Category) == rank) return {DOf, threshold};
  return {EOf, threshold};
}

int TornadoChartHeight(const TSensitivity& sensitivity) {
  return Top + RowHeight * static_cast<int>(sensitivity.Rows.size()) + 16;
}

void DrawTornadoChart(TCanvas& canvas, const TSensitivity& s) {
  const int height = TornadoChartHeight(s);
  canvas.SetBrushColor(CurveChartPaper);
  canvas.FillRect(0, 0, TornadoChartWidth, height);
  const TDecidingReading reading = DecidingReading(s.Base);
  const double base = reading.Quantity(s.Base.Criteria);
  const std::string name = reading.Name(s.Base.Criteria);
  PictureText(canvas, LabelLeft, 6,
              "評価区分 " + s.Base.Listed + " を決める " + name + " = " + reading.Shown(s.Base.Criteria) +
                  " / what decides the listed category " + s.Base.Listed + " (best estimate)",
              Black, 13);
  canvas.SetBrushColor(FewerBlue);
  canvas.FillRect(LabelLeft, 46, LabelLeft + 24, 46 + BarHeight);
  PictureText(canvas, LabelLeft + 30, 44, "1メッシュ少ない / one fewer", Black, LeastPicturePoints);
  canvas.SetBrushColor(MoreOrange);
  canvas.FillRect(LabelLeft + 290, 46, LabelLeft + 314, 46 + BarHeight);
  PictureText(canvas, LabelLeft + 320, 44, "1メッシュ多い / one more", Black, LeastPicturePoints);
  PictureText(canvas, LabelLeft + 560, 44, "赤: 区分が変わる / red: it changes", ChangedRed, LeastPicturePoints);

  const std::vector<TRow> rows = Rows(s, reading, base);
  double reach = 0;
  for (const TRow& row : rows) reach = std::max(reach, row.Reach);
  const double scale = reach > 0 ? BarsHalf / reach : 0;
  const TCriterionTable& table = *reading.Of(s.Base.Criteria)->Table;
  const double threshold = table.Thresholds[reading.Threshold].Value;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRow& row = rows[i];
    const int y = Top + RowHeight * static_cast<int>(i);
    PictureText(canvas, LabelLeft, y + 8, row.Label, Black, LeastPicturePoints);
    const std::pair<const TBar*, TColor> bars[] = {{&row.Fewer, FewerBlue}, {&row.More, MoreOrange}};
    for (std::size_t b = 0; b < 2; ++b) {
      const TBar& bar = *bars[b].first;
      const int top = y + 2 + static_cast<int>(b) * (BarHeight + 1);
      if (!bar.Drawn) continue;
      const int end = BarsCentre + static_cast<int>(std::lround((bar.Quantity - base) * scale));
      canvas.SetBrushColor(bar.Changes ? ChangedRed : bars[b].second);
      canvas.FillRect(std::min(BarsCentre, end), top, std::max(BarsCentre, end) + 1, top + BarHeight);
      PictureText(canvas, ValuesLeft, top - 1,
                  ShownOnItsSide(bar.Quantity, threshold, table.Percent) + (table.Percent ? " %" : "") + " (" +
                      MoveText(bar.Quantity - base, table.Percent) + ")" + (bar.Changes ? " → " + bar.Listed : ""),
                  bar.Changes ? ChangedRed : Black, LeastPicturePoints);
    }
  }
  canvas.SetPenColor(RuleGrey);
  canvas.MoveTo(BarsCentre, Top - 4);
  canvas.LineTo(BarsCentre, Top + RowHeight * static_cast<int>(rows.size()));
}
