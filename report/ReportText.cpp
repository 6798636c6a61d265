#include "report/ReportText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "assess/Criteria.h"
#include "model/Classes.h"
#include "model/uTransition.h"
#include "report/AssessmentTable.h"

namespace {

// "3, 31, 316 and 3162" / "3、31、316、3162".
std::string ClassPlantsText(const char* between, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < ClassPlants.size(); ++i) {
    if (i > 0) text += i + 1 == ClassPlants.size() ? last : between;
    text += std::to_string(ClassPlants[i]);
  }
  return text;
}

std::string DiedOutScale() { return ShownOnItsSide(ChangeBounds[0], ChangeBounds[0], false); }

}  // namespace

std::string CategoryJa(const std::string& category) {
  if (category == "EX") return "EX（絶滅）";
  if (category == "EW") return "EW（野生絶滅）";
  if (category == "RE") return "RE（地域絶滅）";
  if (category == "LC") return "LC（低懸念）";
  if (category == "NE") return "NE（未評価）";
  if (category == "NA") return "NA（適用外）";
  if (category == "CR") return "CR（絶滅危惧IA類）";
  if (category == "EN") return "EN（絶滅危惧IB類）";
  if (category == "VU") return "VU（絶滅危惧II類）";
  if (category == "NT") return "NT（準絶滅危惧）";
  if (category == "DD") return "DD（情報不足）";
  return "該当なし（-）";
}

namespace {

std::int64_t ChangedMeshes(const TTaxon& taxon) {
  std::int64_t changed = 0;
  for (const std::int32_t count : taxon.Changes) changed += count;
  return changed;
}

std::int64_t WithPlants(const TTaxon& taxon) { return MeshesWithPlants(TMeshes{taxon.Abundance, taxon.Unknown}); }

std::string MedianExtinctionJa(std::optional<int> years) {
  return years ? std::to_string(*years) + "年" : std::to_string(LongestExtinctionYears) + "年より長い";
}

std::string MedianExtinctionEn(std::optional<int> years) {
  return years ? std::to_string(*years) + " years" : "more than " + std::to_string(LongestExtinctionYears) + " years";
}

}  // namespace

namespace {

struct TAssessorColumnName {
  const char* Key;
  const char* Ja;
  const char* En;
};

constexpr std::array<TAssessorColumnName, KnownAssessorColumns.size()> AssessorColumnNamesShown{{
    {"scientific_name", "学名", "scientific name"},
    {"authority", "命名者", "authority"},
    {"family", "科", "family"},
    {"scope", "評価の範囲", "scope"},
    {"assessor", "評価者", "assessor"},
    {"reviewer", "査読者", "reviewer"},
    {"assessment_date", "評価日", "date of assessment"},
    {"survey_years", "調査年", "survey years"},
    {"generation_source", "世代長の出典", "source of the generation length"},
    {"previous_category", "前回のカテゴリー", "previous category"},
    {"previous_year", "前回の年", "year of the previous list"},
    {"change_reason", "変化の理由", "reason for the change"},
    {"threats", "脅威", "threats"},
    {"references", "文献", "references"},
    {"override_category", "評価者のカテゴリー", "the assessor's category"},
    {"override_reason", "評価者の判断の理由", "the assessor's reason"},
}};

const TAssessorColumnName* Shown(const std::string& key) {
  for (const TAssessorColumnName& name : AssessorColumnNamesShown)
    if (key == name.Key) return &name;
  return nullptr;
}

}  // namespace

std::string AssessorColumnJa(const std::string& key) {
  const TAssessorColumnName* name = Shown(key);
  return name == nullptr ? "" : name->Ja;
}

std::string AssessorColumnEn(const std::string& key) {
  const TAssessorColumnName* name = Shown(key);
  return name == nullptr ? "" : name->En;
}

std::vector<TSupportingItem> SupportingInformation(const TTaxon& t, const TAssessment& a) {
  const auto need = [&](std::initializer_list<const char*> keys) {
    std::vector<std::string> missing;
    for (const char* key : keys)
      if (t.Field(key).empty()) missing.emplace_back(key);
    return missing;
  };
  std::vector<TSupportingItem> items{
      {"学名", "scientific name", need({"scientific_name"})},
      {"上位分類（科）", "higher taxonomy (family)", need({"family"})},
      {"命名者", "taxonomic authority", need({"authority"})},
      {"カテゴリーと基準", "category and criteria", {}},
      {"評価の根拠（推定とその不確かさ）", "rationale, with its inferences and uncertainty", {}},
      {"基準の根拠となるデータ", "data behind the criteria", {}},
      {"個体群の傾向", "population trend", {}},
      {"評価の範囲", "scope of the assessment", need({"scope"})},
      {"調査年", "survey years", need({"survey_years"})},
      {"世代長とその出典", "generation length and its source",
       t.GenerationYears ? need({"generation_source"})
                         : std::vector<std::string>{"generation_years", "generation_source"}},
      {"脅威", "threats", need({"threats"})},
      {"文献", "bibliography", need({"references"})},
      {"評価者", "assessors", need({"assessor"})},
      {"査読者", "reviewers", need({"reviewer"})},
      {"評価日", "date of assessment", need({"assessment_date"})},
  };
  const std::string change = CategoryChange(t.PreviousCategory, a.Listing.Category);
  if (!change.empty() && change != "same")
    items.push_back({"カテゴリーの変化の理由（真の変化か否か）", "reason for the change of category (genuine or not)",
                     need({"change_reason"})});
  return items;
}

std::string MissingInformation(const TTaxon& taxon, const TAssessment& assessment) {
  std::string missing;
  for (const TSupportingItem& item : SupportingInformation(taxon, assessment))
    for (const std::string& column : item.Missing) missing += (missing.empty() ? "" : "; ") + column;
  return missing;
}

TTableCells::TTableCells(const TTaxon& taxon, const TAssessment& assessment) {
  std::vector<std::string> assessorColumns;
  for (const TAssessorField& field : taxon.AssessorFields) assessorColumns.push_back(field.Name);
  const std::vector<std::string> names = AssessmentHeaderCells(assessorColumns);
  const std::vector<std::string> cells = AssessmentCells(taxon, assessment);
  for (std::size_t i = 0; i < names.size(); ++i) FCells.emplace(names[i], cells[i]);
}

std::string AttitudeJa(TAttitude attitude) {
  switch (attitude) {
    case TAttitude::Precautionary:
      return "予防的（範囲の上端）";
    case TAttitude::Evidentiary:
      return "証拠重視（範囲の下端）";
    case TAttitude::Best:
      break;
  }
  return "最良推定";
}

std::string AttitudeEn(TAttitude attitude) {
  switch (attitude) {
    case TAttitude::Precautionary:
      return "precautionary (the range's high end)";
    case TAttitude::Evidentiary:
      return "evidentiary (the range's low end)";
    case TAttitude::Best:
      break;
  }
  return "best estimate";
}

namespace {

// The chance that a mesh of `plants` dies out in one period under the
// taxon's shares of change (the died-out kind counted one higher): in the
// died-out kind where its plants scaled by that kind's bound fall below one,
// in a kind of decline where the ratio r drawn falls below 1/sqrt(plants)
// (the new count r * plants survives only where r * r * plants >= 1).
double PeriodDeathChance(const TTaxon& taxon, double plants) {
  double total = 1;
  for (const std::int32_t count : taxon.Changes) total += count;
  double deaths = plants * ChangeBounds[0] < 1 ? taxon.Changes[0] + 1.0 : 0.0;
  const double least = 1 / std::sqrt(plants);
  for (std::size_t c = 1; c < ChangeBounds.size(); ++c) {
    const double low = ChangeBounds[c - 1];
    const double high = ChangeBounds[c];
    const double below = high > low ? std::clamp((least - low) / (high - low), 0.0, 1.0) : (high < least ? 1.0 : 0.0);
    deaths += taxon.Changes[c] * below;
  }
  return deaths / total;
}

// A share as a percentage an assessor reads: whole from 10 %, else two
// significant figures ("62", "4.7", "0.31").
std::string SharePercent(double fraction) {
  const double percent = 100 * fraction;
  char text[32];
  std::snprintf(text, sizeof text, percent >= 10 || percent == 0 ? "%.0f" : percent >= 1 ? "%.1f" : "%.2g", percent);
  return text;
}

// The smallest ratio a mesh of the fewest plants survives, 1/sqrt(3): "0.58".
std::string LeastRatioText() {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", 1 / std::sqrt(static_cast<double>(ClassPlants[0])));
  return text;
}

}  // namespace

std::string ModelJa(const TTaxon& taxon) {
  std::string classes;
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
    if (taxon.Abundance[c] == 0) continue;
    classes += (classes.empty() ? "" : "、") + std::to_string(ClassPlants[c]) + "株の" +
               std::to_string(taxon.Abundance[c]) + "メッシュは" +
               SharePercent(PeriodDeathChance(taxon, ClassPlants[c])) + "％";
  }
  return "（1）最近の変化のメッシュ数（c1～c6）は10年間1回分の変化とみなし、同じ割合を10年を1期として10期（100年）の"
         "あいだ当てはめる。（2）各メッシュは互いに独立に変化する。（3）株数は増えない（変化の種類は減少か維持だけ）。"
         "（4）各メッシュには現存株数の階級の代表の株数（" +
         ClassPlantsText("、", "、") +
         "株）を置き、これを成熟個体とみなす。各メッシュを1つの下位個体群とする。（5）各期に、株のある各メッシュは"
         "変化のメッシュ数の割合で変化の種類を1つ選び、その種類の範囲で比率 r を乱数で選ぶ。新しい株数 r·n は "
         "r²·n ≥ 1 のとき（同じ比率でもう一度減っても1株残るとき）だけ残り、そうでなければそのメッシュは絶滅する。"
         "このため3株のメッシュは、比率が約" +
         LeastRatioText() + "未満の減少ではどの種類でも絶滅する。「絶滅」の種類では株数を" + DiedOutScale() +
         "倍し、3162株のメッシュだけが3株残る。この分類群では、1期のうちに絶滅する確率は" + classes +
         "である。（6）絶滅の数には入力より1メッシュ多く数える（c1 + 1）。変化が観察されなくても危険はゼロにならない。"
         "（7）厳密解は各メッシュの推移を期ごとに計算し、10年ごとの年の間（たとえば24年）の確率は前後の10年ごとの値から"
         "直線で補間する。（8）モンテカルロの結果は、同じ数と計算回数を入れたデスクトップ版のウィンドウが起動直後に"
         "出す結果と同じである（分類群ごとに乱数を乱数の種（シード）0 の初期状態から始める）。（9）基準Bは評価しない"
         "（メッシュ調査からは2 km × 2 kmの占有面積も所在地数も得られない）ので、どの基準にも該当しないときは「-」"
         "とし、LCとはしない。";
}

std::string ModelEn(const TTaxon& taxon) {
  std::string classes;
  std::size_t listed = 0;
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) listed += taxon.Abundance[c] > 0;
  std::size_t said = 0;
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
    if (taxon.Abundance[c] == 0) continue;
    ++said;
    classes += std::string(said == 1        ? ""
                           : said == listed ? " and "
                                            : ", ") +
               "its " + std::to_string(taxon.Abundance[c]) + (taxon.Abundance[c] == 1 ? " mesh" : " meshes") + " of " +
               std::to_string(ClassPlants[c]) + " plants " + SharePercent(PeriodDeathChance(taxon, ClassPlants[c])) +
               " %";
  }
  return "(1) The change counts c1–c6 are read as the changes of one ten-year interval, and their shares are held "
         "for ten periods of ten years (100 years). (2) Every mesh changes independently of the others. (3) Plants "
         "never increase: each kind of change is a decline or none. (4) A mesh of an abundance class holds that "
         "class's representative count (" +
         ClassPlantsText(", ", " or ") +
         " plants), taken as mature individuals; each mesh is one subpopulation. (5) In each period a mesh with "
         "plants draws one kind of change with the shares of the change counts, and a ratio r at random within that "
         "kind; its new count r·n is kept only where r²·n ≥ 1 (one plant would be left after the same ratio once "
         "more), else the mesh dies out. So a mesh of 3 plants dies in any decline below about " +
         LeastRatioText() + ", and in the died-out kind plants are scaled by " + DiedOutScale() +
         ", where only a mesh of 3162 plants keeps any (3). For this taxon the chance of dying out within one period "
         "is, for " +
         classes +
         ". (6) One died-out mesh is added to the counts (c1 + 1), so a survey in which no mesh declined still carries "
         "some risk. (7) The exact "
         "probabilities follow each mesh period by period; a probability between tenth years (at 24 years, say) is "
         "interpolated linearly between them. (8) The Monte Carlo figures are those the desktop window shows for "
         "the same counts and runs right after it starts (each taxon's random source starts from the same state, "
         "seed 0). (9) Criterion B is not assessed (a mesh survey gives neither the area of occupancy at the 2 x 2 km "
         "scale nor the number of locations), so no criterion met is \"-\", never LC.";
}

namespace {

// The figures a justification cites (Criteria.h's cited forms); the table's
// cells keep them in full.
struct TCitedFigures {
  std::string Population, PopulationLow, PopulationHigh;  // N0; its high end "" where there is none
  std::string ReductionYears, Reduction, ReductionLow, ReductionHigh;
  std::string ExpectedPlants;  // E[N] at the reduction's horizon
  std::string P100, P100Low, P100High;
};

TCitedFigures Cited(const TAssessment& a) {
  TCitedFigures f;
  const TEstimate& n0 = a.Figures.Population;
  f.Population = CitedPlants(n0.Best);
  f.PopulationLow = CitedPlants(n0.Low);
  f.PopulationHigh = std::isinf(n0.High) ? "" : CitedPlants(n0.High);
  const TReading& a3 = a.AtBest.A3.Readings[0];
  const TReductionBounds& range = a.Bounds.ReductionAt(*a3.Years);
  f.ReductionYears = YearsText(*a3.Years);
  f.Reduction = CitedReduction(a3.Quantity);
  f.ReductionLow = CitedReduction(range.Low);
  f.ReductionHigh = CitedReduction(range.High);
  f.ExpectedPlants = CitedPlants(n0.Best * (1 - a3.Quantity));
  f.P100 = CitedProbability(a.Exact[Periods]);
  f.P100Low = CitedProbability(a.Bounds.Low[Periods]);
  f.P100High = CitedProbability(a.Bounds.High[Periods]);
  return f;
}

// "2.5 % quantile" / "97.5 % quantile" of the attitude's end of the range.
std::string QuantileOf(TAttitude attitude) {
  return ShownOnItsSide(attitude == TAttitude::Precautionary ? HighQuantile : LowQuantile, 0.5, true) + " % quantile";
}

}  // namespace

std::string JustificationJa(const TTaxon& taxon, const TAssessment& a, const TTableCells& c) {
  const TCitedFigures f = Cited(a);
  const TListing& l = a.Listing;
  std::string text =
      taxon.Name + "は、" + AttitudeJa(l.Attitude) + "の立場で" + CategoryJa(l.Category) +
      (l.CriteriaText.empty() ? "" : "、" + l.CriteriaText) + "と評価される" +
      (l.NearlyMet.empty() ? "" : "（ほぼ該当する基準：" + l.NearlyMet + "）") + "。最良推定は" +
      CategoryJa(l.Range.Best) + "、妥当な範囲は " + l.RangeText() + " である。" +
      (l.Attitude == TAttitude::Best
           ? ""
           : "決め手の数値は最良推定ではなく" + QuantileOf(l.Attitude) + "（範囲の" +
                 (l.Attitude == TAttitude::Precautionary ? "上端" : "下端") + "）で読んだものである。") +
      "植物のある" + std::to_string(WithPlants(taxon)) + "メッシュ（～10株 " + c["a1"] + "、～100株 " + c["a2"] +
      "、～1000株 " + c["a3"] + "、1000株～ " + c["a4"] + (taxon.Unknown > 0 ? "、階級不明 " + c["unknown"] : "") +
      "）から、成熟個体数は約" + f.Population + "株（" + f.PopulationLow + "株以上" +
      (f.PopulationHigh.empty() ? "" : "、" + f.PopulationHigh + "株以下") + "）と推定される。変化を調べた" +
      std::to_string(ChangedMeshes(taxon)) + "メッシュのうち、絶滅 " + c["c1"] + "、～1/100 " + c["c2"] + "、～1/10 " +
      c["c3"] + "、～1/2 " + c["c4"] + "、～1 " + c["c5"] + "、維持 " + c["c6"] + "であった。" +
      (l.DeclineObserved ? ""
                         : "減少は観察されていない。予測される減少はモデルが加える絶滅の1メッシュによるもので、"
                           "評価区分の根拠とはできないため、基準A3、C、Eでは評価しない。") +
      "各メッシュを1つの下位個体群とみなしてこの変化を10年ごとに当てはめると、" + f.ReductionYears +
      "年間の予測減少率は約" + f.Reduction + "％（範囲 " + f.ReductionLow + "～" + f.ReductionHigh + "％、基準A3：" +
      c["category_a3"] + "）、そのときの予測個体数は約" + f.ExpectedPlants + "株、100年以内の絶滅確率は" + f.P100 +
      "％（95％区間 " + f.P100Low + "～" + f.P100High + "％、基準E：" + c["category"] + "）、絶滅までの時間の中央値は" +
      MedianExtinctionJa(a.MedianExtinctionYears) + "である。基準C：" + a.AtBest.TextC() + "（" + c["category_c"] +
      "）。基準D：" + a.AtBest.D.Text() + "（" + c["category_d"] + "）。評価区分は " + l.DecidedBy + " により決まる。" +
      (l.Range.SpansAll() ? "妥当な範囲はLCからCRまでにわたるので、DD（情報不足）も検討されうる。" : "") +
      "基準Bは評価していない。";
  return text;
}

std::string JustificationEn(const TTaxon& taxon, const TAssessment& a, const TTableCells& c) {
  const TCitedFigures f = Cited(a);
  const TListing& l = a.Listing;
  const std::int64_t changed = ChangedMeshes(taxon);
  const std::string why = !l.CriteriaText.empty() ? " (" + l.CriteriaText + ")"
                          : !l.NearlyMet.empty()  ? " (nearly met: " + l.NearlyMet + ")"
                          : l.Category == "-"     ? " (no criterion met at VU)"
                                                  : "";
  std::string text =
      taxon.Name + " is listed " + l.Category + why + " on the " + AttitudeEn(l.Attitude) + "; the best estimate is " +
      l.Range.Best + " and the plausible range " + l.RangeText() + "." +
      (l.Attitude == TAttitude::Best
           ? ""
           : " The deciding figures are read at the " + QuantileOf(l.Attitude) + " (the range's " +
                 (l.Attitude == TAttitude::Precautionary ? "high" : "low") + " end), beside the best estimate's.") +
      " A survey of " + std::to_string(WithPlants(taxon)) + " meshes with plants (" + c["a1"] +
      " of up to 10 plants, " + c["a2"] + " up to 100, " + c["a3"] + " up to 1000, " + c["a4"] + " more" +
      (taxon.Unknown > 0 ? ", " + c["unknown"] + " of unknown class" : "") + ") gives an estimated " + f.Population +
      " mature individuals (at least " + f.PopulationLow +
      (f.PopulationHigh.empty() ? "" : ", at most " + f.PopulationHigh) + "). Of the " + std::to_string(changed) +
      (changed == 1 ? " mesh" : " meshes") + " surveyed for change, " + c["c1"] + " had died out, " + c["c2"] +
      " fell to 1/100 or less, " + c["c3"] + " to 1/100–1/10, " + c["c4"] + " to 1/10–1/2, " + c["c5"] +
      " to 1/2–the former number and " + c["c6"] + " stayed as they were." +
      (l.DeclineObserved ? ""
                         : " No decline was observed: the projected decline comes from the died-out mesh the model "
                           "adds, which a listing cannot rest on, so criteria A3, C and E are not listed on.") +
      " Taking each mesh as one subpopulation and these changes as those of every ten years, the projected "
      "reduction over " +
      f.ReductionYears + " years is " + f.Reduction + " % (range " + f.ReductionLow + "–" + f.ReductionHigh +
      " %; criterion A3: " + c["category_a3"] + "), leaving an expected " + f.ExpectedPlants +
      " plants, and the probability of extinction within 100 years " + f.P100 + " % (95 % range " + f.P100Low + "–" +
      f.P100High + " %; criterion E: " + c["category"] + "); the median time to extinction is " +
      MedianExtinctionEn(a.MedianExtinctionYears) + ". Criterion C: " + a.AtBest.TextC() + " (" + c["category_c"] +
      "). Criterion D: " + a.AtBest.D.Text() + " (" + c["category_d"] + "). The category is decided by " + l.DecidedBy +
      "." + (l.Range.SpansAll() ? " The plausible range spans LC to CR: DD may be considered." : "") +
      " Criterion B was not assessed.";
  return text;
}
