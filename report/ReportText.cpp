#include "report/ReportText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "assess/Criteria.h"
#include "model/Classes.h"
#include "model/uTransition.h"
#include "redlist/CategoryTable.h"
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
  const TCategoryKind* kind = CategoryKindOf(category);
  if (kind == nullptr || kind->Code == "-") return std::string(CategoryKindOf("-")->Japanese) + "（-）";
  return category + "（" + std::string(kind->Japanese) + "）";
}

namespace {

std::int64_t ChangedMeshes(const TTaxon& taxon) {
  std::int64_t changed = 0;
  for (const std::int32_t count : taxon.Changes) changed += count;
  return changed;
}

std::int64_t WithPlants(const TTaxon& taxon) { return MeshesWithPlants(TMeshes{taxon.Abundance, taxon.Unknown}); }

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

// A justification's words in both languages, built sentence by sentence
// together so that the two paragraphs say the same.
struct TBoth {
  std::string En;
  std::string Ja;

  TBoth& operator+=(const TBoth& more) {
    En += more.En;
    Ja += more.Ja;
    return *this;
  }
};

std::string MeshesEn(std::int64_t n) { return std::to_string(n) + (n == 1 ? " mesh" : " meshes"); }
std::string MeshesJa(std::int64_t n) { return std::to_string(n) + "メッシュ"; }

// "a, b and c" / "a、b、c".
std::string ListEn(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

std::string ListJa(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : "、") + items[i];
  return text;
}

// A count of generations in words: "three generations".
std::string GenerationsEn(double generations) {
  constexpr std::array<const char*, 6> Words{
      "", "one generation", "two generations", "three generations", "four generations", "five generations"};
  const auto whole = static_cast<std::size_t>(generations);
  return static_cast<double>(whole) == generations && whole < Words.size() ? Words[whole]
                                                                           : YearsText(generations) + " generations";
}

// How far a threshold looks ahead for this taxon and why that far: the
// longer of its years and its generations, at most 100 years (IUCN Red List
// Categories and Criteria v3.1, criteria A3, C1 and E; Guidelines §4.4).
TBoth HorizonWords(const THorizonRule& rule, std::optional<double> generationYears) {
  const std::string years = YearsText(rule.For(generationYears));
  if (rule.Generations == 0) return {years + " years", years + "年"};
  if (!generationYears) return {years + " years (no generation length is given)", years + "年（世代長の記入がない）"};
  const double generations = rule.Generations * *generationYears;
  const std::string en = GenerationsEn(rule.Generations) + " of " + YearsText(*generationYears) + " years";
  const std::string ja = "世代長" + YearsText(*generationYears) + "年の" + YearsText(rule.Generations) + "世代";
  if (generations > LongestHorizonYears)
    return {years + " years (" + en + " would be " + YearsText(generations) +
                " years; no criterion looks further than " + years + ")",
            years + "年（" + ja + "は" + YearsText(generations) + "年だが、基準が見るのは" + years + "年まで）"};
  if (generations >= rule.Years) return {years + " years (" + en + ")", years + "年（" + ja + "）"};
  return {years + " years (longer than " + en + ", " + YearsText(generations) + " years)",
          years + "年（" + ja + "の" + YearsText(generations) + "年より長い）"};
}

// A figure as a justification cites it (Criteria.h's cited forms: two
// significant figures for a probability, whole percent for a reduction or a
// share, whole plants), in more digits only where the rounded figure would
// fall on the other side of the threshold it is read against.
std::string CitedFigure(const TCriterionTable& table, double quantity, const TThreshold* against) {
  if (std::isinf(quantity)) return "∞";
  const bool probability = &table == &CriterionE;
  std::string cited = !table.Percent ? CitedPlants(quantity)
                      : probability  ? CitedProbability(quantity)
                                     : CitedReduction(quantity);
  if (against != nullptr && cited[0] != '<' && cited[0] != '>') {
    const double rounded = std::strtod(cited.c_str(), nullptr) / (table.Percent ? 100 : 1);
    if (table.Meets(rounded, *against) != table.Meets(quantity, *against))
      cited = ShownOnItsSide(quantity, against->Value, table.Percent);
  }
  return cited;
}

// A cited figure with its unit, a bound beyond the least or the most cited
// said in words.
TBoth FigureWords(const std::string& cited, bool percent) {
  if (cited[0] == '<') return {"below " + cited.substr(2) + " %", cited.substr(2) + "％未満"};
  if (cited[0] == '>') return {"above " + cited.substr(2) + " %", cited.substr(2) + "％超"};
  return {cited + (percent ? " %" : ""), cited + (percent ? "％" : "")};
}

// The plausible range of a figure: "plausible range 55–88 %", "at least 271",
// "up to 0.031 %" where its low end is below the least cited.
TBoth RangeWords(const TCriterionTable& table, double low, double high) {
  // A share of an unbounded population has no end to cite.
  if (std::isnan(low) || std::isnan(high)) return {};
  if (low > high) std::swap(low, high);
  const std::string from = CitedFigure(table, low, nullptr);
  const std::string unitEn = table.Percent ? " %" : "";
  const std::string unitJa = table.Percent ? "％" : "";
  if (std::isinf(high)) return {"plausible range at least " + from, "妥当な範囲 " + from + "以上"};
  const std::string to = CitedFigure(table, high, nullptr);
  if (to[0] == '>') {
    const std::string most = to.substr(2);
    if (from[0] == '>') return {"plausible range above " + most + unitEn, "妥当な範囲 " + most + unitJa + "超"};
    const TBoth least = FigureWords(from, table.Percent);
    return {"plausible range " + least.En + " to above " + most + unitEn,
            "妥当な範囲 " + least.Ja + "～" + most + unitJa + "超"};
  }
  if (to[0] == '<')
    return {"plausible range below " + to.substr(2) + unitEn, "妥当な範囲 " + to.substr(2) + unitJa + "未満"};
  if (from[0] == '<') return {"plausible range up to " + to + unitEn, "妥当な範囲 " + to + unitJa + "まで"};
  if (from == to) return {"plausible range " + from + unitEn + " alone", "妥当な範囲 " + from + unitJa + "のみ"};
  return {"plausible range " + from + "–" + to + unitEn, "妥当な範囲 " + from + "～" + to + unitJa};
}

// What a criterion's table compares, as a sentence's subject, with the
// horizon it is read over.
TBoth SubjectWords(const TCriterionTable& table, const TBoth& horizon) {
  if (&table == &CriterionA3 || &table == &CriterionC1)
    return {"the reduction projected over " + horizon.En, horizon.Ja + "の予測減少率"};
  if (&table == &CriterionE)
    return {"the probability of extinction projected within " + horizon.En, horizon.Ja + "以内の予測絶滅確率"};
  if (&table == &CriterionC2ai)
    return {"the estimated number of mature individuals in the largest subpopulation",
            "最大の下位個体群の推定成熟個体数"};
  if (&table == &CriterionC2aii)
    return {"the estimated share of the mature individuals in the largest subpopulation",
            "最大の下位個体群にいる成熟個体の推定割合"};
  return {"the estimated number of mature individuals", "推定成熟個体数"};
}

// A threshold as a condition: "at least 50 %" / "50％以上".
TBoth ConditionWords(const TCriterionTable& table, const TThreshold& threshold) {
  const TBoth value = FigureWords(ShownOnItsSide(threshold.Value, threshold.Value, table.Percent), table.Percent);
  switch (table.Comparison) {
    case TComparison::AtLeast:
      return {"at least " + value.En, value.Ja + "以上"};
    case TComparison::AtMost:
      return {"at most " + value.En, value.Ja + "以下"};
    case TComparison::Below:
      break;
  }
  return {"fewer than " + value.En, value.Ja + "未満"};
}

using TDecisionOf = TCriterionDecision TCriteriaDecisions::*;

// The threshold a category's rank reads (CR 0, EN 1, VU 2); VU's for "-".
std::size_t ThresholdOf(int rank) { return ThreatCategories.size() - 1 - static_cast<std::size_t>(std::max(rank, 1)); }

// One threshold's reading in words: what is compared and over how long, its
// figure at the best estimate with the plausible range the ends of the
// estimate give, and whether it meets the threshold.
TBoth ReadingWords(const TTaxon& t, const TAssessment& a, TDecisionOf of, std::size_t i) {
  const TCriterionDecision& best = a.AtBest.*of;
  const TCriterionTable& table = *best.Table;
  const TThreshold& threshold = table.Thresholds[i];
  const TReading& reading = best.Readings[i];
  const TBoth horizon = threshold.Horizon ? HorizonWords(*threshold.Horizon, t.GenerationYears) : TBoth{};
  const TBoth subject = SubjectWords(table, horizon);
  const TBoth figure = FigureWords(CitedFigure(table, reading.Quantity, &threshold), table.Percent);
  const TBoth range = RangeWords(table, (a.AtLow.*of).Readings[i].Quantity, (a.AtHigh.*of).Readings[i].Quantity);
  const TBoth condition = ConditionWords(table, threshold);
  const std::string category = threshold.Category;
  const bool ranged = !range.En.empty();
  return {subject.En + " is " + figure.En + (ranged ? " (" + range.En + ")" : "") + ", which " +
              (reading.Met ? "meets " : "does not meet ") + category + " (" + condition.En + ")",
          subject.Ja + "は" + figure.Ja + (ranged ? "（" + range.Ja + "）" : "") + "で、" + category + "（" +
              condition.Ja + "）" + (reading.Met ? "に当たる" : "には当たらない")};
}

// The category the program lists, whether or not the assessor's stands.
const std::string& ProgramListed(const TListing& l) {
  return l.ProgramCategory.empty() ? l.Category : l.ProgramCategory;
}

// Where the listing reads a criterion at an end of its range (the attitude's
// end; for NT the high end, which makes a criterion nearly met) and that end
// gives another category than the best estimate, what it gives there.
TBoth AtTheEndWords(const TListing& l, std::size_t criterion) {
  const TCriterionRange& r = l.Criteria[criterion];
  const bool nearlyMet = ProgramListed(l) == "NT";
  if (l.Attitude == TAttitude::Best && !nearlyMet) return {};
  const bool high = l.Attitude == TAttitude::Precautionary || (l.Attitude == TAttitude::Best && nearlyMet);
  const std::string& end = high ? r.High : r.Low;
  if (end == r.Best) return {};
  const TBoth where{
      high ? "; at the high end of its plausible range it meets " : "; at the low end of its plausible range it meets ",
      high ? "。妥当な範囲の上端では" : "。妥当な範囲の下端では"};
  if (end == "-") return {where.En + "none of VU, EN and CR", where.Ja + "VU、EN、CRのどれにも当たらない"};
  return {where.En + end, where.Ja + end + "に当たる"};
}

// Why a criterion met is not listed on: no decline observed (Listing.h).
TBoth NotListedWords(const TListing& l, std::size_t criterion) {
  if (l.DeclineObserved || criterion == CriterionIndexD) return {};
  return {", but no decline was observed, so it is not listed on",
          "。ただし減少が観察されていないので、この基準では評価しない"};
}

// A criterion read at one threshold: A3, D and E alike.
TBoth CriterionWords(const TTaxon& t, const TAssessment& a, std::size_t criterion, const char* code, TDecisionOf of) {
  const TCriterionDecision& d = a.AtBest.*of;
  const TBoth reading = ReadingWords(t, a, of, ThresholdOf(ThreatRank(d.Category)));
  const TBoth end = AtTheEndWords(a.Listing, criterion);
  const TBoth unlisted = NotListedWords(a.Listing, criterion);
  return {" Criterion " + std::string(code) + ": " + reading.En + end.En + unlisted.En + ".",
          "基準" + std::string(code) + "：" + reading.Ja + end.Ja + unlisted.Ja + "。"};
}

// Criterion C: its size, C1 and C2a, each at the category C meets (VU where
// it meets none), and what C gives.
TBoth CriterionCWords(const TTaxon& t, const TAssessment& a) {
  const TCriteriaDecisions& b = a.AtBest;
  const std::string category = b.CategoryC();
  const std::size_t i = ThresholdOf(ThreatRank(category));
  std::vector<TBoth> parts{ReadingWords(t, a, &TCriteriaDecisions::CSize, i),
                           ReadingWords(t, a, &TCriteriaDecisions::C1, i)};
  if (b.ContinuingDecline()) {
    parts.push_back(ReadingWords(t, a, &TCriteriaDecisions::C2ai, i));
    parts.push_back(ReadingWords(t, a, &TCriteriaDecisions::C2aii, i));
  } else {
    parts.push_back({"no continuing decline was observed, so C2a does not apply",
                     "継続的な減少が観察されていないので、C2aは当てはまらない"});
  }
  TBoth text{" Criterion C: ", "基準C："};
  for (std::size_t p = 0; p < parts.size(); ++p) {
    text.En += (p == 0 ? "" : "; ") + parts[p].En;
    text.Ja += parts[p].Ja + "。";
  }
  const TBoth end = AtTheEndWords(a.Listing, 1);
  const TBoth unlisted = NotListedWords(a.Listing, 1);
  text += category == "-" ? TBoth{"; so C is not met", "よって基準Cには当たらない"}
                          : TBoth{"; so C meets " + category, "よって基準Cは" + category + "に当たる"};
  text += end;
  text += unlisted;
  text += TBoth{".", "。"};
  return text;
}

// A category by its English name: "Endangered (EN)"; "-" as not listed.
std::string CategoryEn(const std::string& category) {
  const TCategoryKind* kind = CategoryKindOf(category);
  if (kind == nullptr || kind->Code == "-") return "not listed (\"-\")";
  return std::string(kind->English) + " (" + category + ")";
}

// The criteria of a listing ("EN A3b; C1") without its category, as a
// sentence names them: "criteria A3b and C1", "criterion D".
TBoth CriteriaNamed(const std::string& codes) {
  std::vector<std::string> each;
  for (std::size_t at = 0; at < codes.size();) {
    const std::size_t end = std::min(codes.find("; ", at), codes.size());
    each.push_back(codes.substr(at, end - at));
    at = end + 2;
  }
  return {(each.size() == 1 ? "criterion " : "criteria ") + ListEn(each), "基準" + ListJa(each)};
}

// The listing, the assessor's decision where it stands, and the attitude
// with the range.
TBoth ListingWords(const TTaxon& t, const TAssessment& a) {
  const TListing& l = a.Listing;
  TBoth text;
  if (l.ByAssessor())
    text += {"The assessor lists " + t.Name + " " + CategoryEn(l.Category) + " in place of the program's " +
                 l.ProgramCategory + ", for this reason: " + l.OverrideReason + ". The program's reading follows. ",
             "評価者は" + t.Name + "を、プログラムの" + CategoryJa(l.ProgramCategory) + "に代えて" +
                 CategoryJa(l.Category) + "とした。理由：" + l.OverrideReason + "。以下はプログラムの評価である。"};
  const std::string& listed = ProgramListed(l);
  if (ThreatRank(listed) > 0) {
    const TBoth criteria = CriteriaNamed(l.CriteriaText.substr(l.CriteriaText.find(' ') + 1));
    text += {t.Name + " is listed " + CategoryEn(listed) + " under " + criteria.En + ".",
             t.Name + "を" + CategoryJa(listed) + "と評価する（" + criteria.Ja + "に該当）。"};
  } else if (listed == "NT") {
    const TBoth nearly = CriteriaNamed(l.NearlyMet);
    text += {t.Name +
                 " is listed Near Threatened (NT): on the best estimate it meets no criterion at Vulnerable, "
                 "but the plausible range reaches it, and " +
                 nearly.En + (nearly.En.find(" and ") == std::string::npos ? " is" : " are") + " nearly met.",
             t.Name + "を" + CategoryJa("NT") + "と評価する。最良推定ではどの基準もVU（絶滅危惧II類）に当たらない" +
                 "が、妥当な範囲はVUに届き、" + nearly.Ja + "にほぼ該当する。"};
  } else {
    text += {t.Name +
                 " meets none of the criteria assessed at Vulnerable and is not listed (\"-\"); that is not "
                 "a listing as Least Concern.",
             t.Name +
                 "は、評価したどの基準でもVU（絶滅危惧II類）に当たらず、該当なし（-）とする。これは低懸念（LC）との評価"
                 "ではない。"};
  }
  const TCategoryRange& r = l.Range;
  const TBoth range = r.Lowest == r.Highest
                          ? TBoth{"the plausible range holds " +
                                      (r.Lowest == "-" ? std::string("no threatened category") : r.Lowest + " alone"),
                                  "妥当な範囲は" + (r.Lowest == "-" ? std::string("絶滅危惧の区分を含まない")
                                                                    : r.Lowest + "だけである")}
                          : TBoth{"the plausible range runs from " +
                                      (r.Lowest == "-" ? std::string("\"-\"") : r.Lowest) + " to " + r.Highest,
                                  "妥当な範囲は" + (r.Lowest == "-" ? std::string("該当なし（-）") : r.Lowest) +
                                      "から" + r.Highest + "までである"};
  const std::string best = r.Best == "-" ? "\"-\"" : r.Best;
  const std::string bestJa = r.Best == "-" ? "該当なし（-）" : r.Best;
  const std::string high = ShownOnItsSide(HighQuantile, 0.5, true);
  const std::string low = ShownOnItsSide(LowQuantile, 0.5, true);
  switch (l.Attitude) {
    case TAttitude::Best:
      text += {" The listing takes the best estimate; " + range.En + ".", "評価は最良推定による。" + range.Ja + "。"};
      break;
    case TAttitude::Precautionary:
      text +=
          {" The listing takes a precautionary attitude to uncertainty: each criterion is read at the high end "
           "of its plausible range (the " +
               high +
               " % quantile of the projections, the fewest plants the abundance classes allow), where "
               "the best estimate is " +
               best + "; " + range.En + ".",
           "不確かさには予防的な立場をとり、各基準を妥当な範囲の上端（予測の" + high +
               "％分位点、株数の階級が許す最も少ない株数）で読む。最良推定は" + bestJa + "で、" + range.Ja + "。"};
      break;
    case TAttitude::Evidentiary:
      text +=
          {" The listing takes an evidentiary attitude to uncertainty: each criterion is read at the low end of "
           "its plausible range (the " +
               low +
               " % quantile of the projections, the most plants the abundance classes allow), where the "
               "best estimate is " +
               best + "; " + range.En + ". The Guidelines (section 3.2.3) ask assessors to resist this attitude.",
           "不確かさには証拠重視の立場をとり、各基準を妥当な範囲の下端（予測の" + low +
               "％分位点、株数の階級が許す最も多い株数）で読む。最良推定は" + bestJa + "で、" + range.Ja +
               "。使用指針（3.2.3節）は証拠重視の立場をとらないよう求めている。"};
      break;
  }
  return text;
}

// What the survey observed: the meshes of each class and of each kind of
// change, the classes and kinds with none left out.
TBoth ObservedWords(const TTaxon& t, const TAssessment& a) {
  constexpr std::array<std::pair<const char*, const char*>, 4> Classes{{{"with up to 10 plants", "10株まで"},
                                                                        {"with up to 100", "100株まで"},
                                                                        {"with up to 1000", "1000株まで"},
                                                                        {"with more than 1000", "1000株超"}}};
  std::vector<std::string> en, ja;
  for (std::size_t c = 0; c < Classes.size(); ++c)
    if (t.Abundance[c] > 0) {
      en.push_back(std::to_string(t.Abundance[c]) + " " + Classes[c].first);
      ja.push_back(std::string(Classes[c].second) + std::to_string(t.Abundance[c]));
    }
  if (t.Unknown > 0) {
    en.push_back(std::to_string(t.Unknown) + " of unknown class");
    ja.push_back("階級不明" + std::to_string(t.Unknown));
  }
  const std::int64_t changed = ChangedMeshes(t);
  TBoth text{" The survey observed plants in " + MeshesEn(WithPlants(t)) + " (" + ListEn(en) +
                 ") and the recent change of " + MeshesEn(changed) + ": ",
             "調査では" + MeshesJa(WithPlants(t)) + "で植物が観察された（" + ListJa(ja) + "）。最近の変化を観察した" +
                 MeshesJa(changed) + "のうち、"};
  constexpr std::array<std::pair<const char*, const char*>, 5> Declines{
      {{" died out", "絶滅"},
       {" fell to 1/100 or less", "1/100以下に減少"},
       {" fell to between 1/100 and 1/10", "1/100～1/10に減少"},
       {" fell to between 1/10 and 1/2", "1/10～1/2に減少"},
       {" fell to between 1/2 and the former number", "1/2～元の数に減少"}}};
  en.clear();
  ja.clear();
  for (std::size_t c = 0; c < Declines.size(); ++c)
    if (t.Changes[c] > 0) {
      en.push_back(std::to_string(t.Changes[c]) + Declines[c].first);
      ja.push_back(std::string(Declines[c].second) + std::to_string(t.Changes[c]));
    }
  if (const std::int32_t kept = t.Changes[5]; kept > 0) {
    en.push_back(std::to_string(kept) + (kept == 1 ? " stayed as it was" : " stayed as they were"));
    ja.push_back("変化なし" + std::to_string(kept));
  }
  text += {ListEn(en) + ".", ListJa(ja) + "であった。"};
  if (!a.Listing.DeclineObserved)
    text +=
        {" No decline was observed: the projected decline comes from the died-out mesh the model adds, which a "
         "listing cannot rest on, so criteria A3, C and E are not listed on.",
         "減少は観察されていない。予測される減少はモデルが加える絶滅の1メッシュによるもので、評価の根拠とはできない"
         "ため、基準A3、C、Eでは評価しない。"};
  else
    text += {" Decline was observed in " + MeshesEn(a.Figures.DeclinedMeshes) +
                 ", from which a continuing decline is inferred.",
             "減少が観察された" + MeshesJa(a.Figures.DeclinedMeshes) + "から、継続的な減少が推察される。"};
  return text;
}

// What was estimated from the survey and what the model projects.
TBoth EstimatedWords(const TTaxon& t, const TAssessment& a) {
  const TEstimate& n0 = a.Figures.Population;
  const TBoth range = RangeWords(CriterionD, n0.Low, n0.High);
  const std::string largest = CitedPlants(a.Figures.Largest.Plants.Best);
  TBoth text{" Taking each mesh to hold its abundance class's representative number of plants" +
                 std::string(t.Unknown > 0 ? " (a mesh of unknown class the known meshes' mean)" : "") +
                 ", the number of mature individuals is estimated at " + CitedPlants(n0.Best) + " (" + range.En +
                 "), the largest subpopulation at " + largest + ".",
             "各メッシュに株数の階級の代表の株数を置くと" +
                 std::string(t.Unknown > 0 ? "（階級不明のメッシュには既知のメッシュの平均を置く）" : "") +
                 "、成熟個体数は約" + CitedPlants(n0.Best) + "（" + range.Ja + "）、最大の下位個体群は約" + largest +
                 "と推定される。"};
  const TReading& a3 = a.AtBest.A3.Readings[0];
  const std::string expected = CitedPlants(n0.Best * (1 - a3.Quantity));
  const TBoth p100 = FigureWords(CitedProbability(a.Exact[Periods]), true);
  const TBoth p100Range = RangeWords(CriterionE, a.Bounds.Low[Periods], a.Bounds.High[Periods]);
  const std::string years = YearsText(*a3.Years);
  const TBoth median = a.MedianExtinctionYears ? TBoth{std::to_string(*a.MedianExtinctionYears) + " years",
                                                       std::to_string(*a.MedianExtinctionYears) + "年"}
                                               : TBoth{"more than " + std::to_string(LongestExtinctionYears) + " years",
                                                       std::to_string(LongestExtinctionYears) + "年超"};
  text += {" Holding the observed shares of change for ten periods of ten years, the model projects an expected " +
               expected + " mature individuals after " + years +
               " years, a probability of extinction within 100 "
               "years of " +
               p100.En + " (" + p100Range.En + ") and a median time to extinction of " + median.En + ".",
           "観察された変化の割合を10年を1期として10期当てはめると、" + years + "年後の成熟個体数は約" + expected +
               "、100年以内の絶滅確率は" + p100.Ja + "（" + p100Range.Ja + "）、絶滅までの時間の中央値は" + median.Ja +
               "と予測される。"};
  return text;
}

// Where the plausible ranges come from, what they leave to the assessor, and
// what is not assessed.
TBoth UncertaintyWords(const TTaxon& t, const TAssessment& a) {
  const std::string low = ShownOnItsSide(LowQuantile, 0.5, true);
  const std::string high = ShownOnItsSide(HighQuantile, 0.5, true);
  TBoth text =
      a.Draws > 0
          ? TBoth{" The plausible ranges are the " + low + " % and " + high + " % quantiles over " +
                      std::to_string(a.Draws) + (a.Draws == 1 ? " draw" : " draws") +
                      " of the shares of change from their Dirichlet distribution, with the bounds of the abundance "
                      "classes for the numbers of plants" +
                      (t.Unknown > 0 ? std::string(" (a mesh of unknown class holding 1 plant or more)") : "") + ".",
                  "妥当な範囲は、変化の割合をディリクレ分布から" + std::to_string(a.Draws) + "回抽出したときの" + low +
                      "％分位点と" + high + "％分位点、および株数の階級の幅による" +
                      (t.Unknown > 0 ? std::string("（階級不明のメッシュは1株以上とする）") : "") + "。"}
          : TBoth{
                " No shares of change were drawn, so the ranges of the projections are the best estimate's; "
                "those of the numbers of plants are the bounds of the abundance classes.",
                "変化の割合は抽出していないので、予測の範囲は最良推定と同じで、株数の範囲は階級の幅による。"};
  if (a.Listing.Range.SpansAll())
    text += {" The plausible range spans LC to CR: Data Deficient (DD) may be considered.",
             "妥当な範囲は低懸念（LC）から絶滅危惧IA類（CR）までにわたるので、情報不足（DD）も検討されうる。"};
  text +=
      {" Criterion B was not assessed: a mesh survey gives neither the area of occupancy at the scale of "
       "2 km × 2 km nor the number of locations.",
       "基準Bは評価していない（メッシュ調査からは2 km × 2 kmの占有面積も所在地数も得られない）。"};
  return text;
}

// The paragraph in both languages: the listing, the data observed, what was
// estimated and projected from them, each criterion's reading, the
// uncertainty and what is not assessed. The qualifiers are the Guidelines'
// (§3.1): the survey's meshes are observed, the plants estimated from their
// classes, the reductions and probabilities projected by the model, the
// continuing decline inferred from the meshes observed to decline.
TBoth Justification(const TTaxon& t, const TAssessment& a) {
  TBoth text = ListingWords(t, a);
  text += ObservedWords(t, a);
  text += EstimatedWords(t, a);
  text += CriterionWords(t, a, 0, CriterionA3.Code, &TCriteriaDecisions::A3);
  text += CriterionCWords(t, a);
  text +=
      CriterionWords(t, a, CriterionIndexD, ThreatRank(a.AtBest.D.Category) == 1 ? "D1" : "D", &TCriteriaDecisions::D);
  text += CriterionWords(t, a, 3, CriterionE.Code, &TCriteriaDecisions::E);
  text += UncertaintyWords(t, a);
  // The sentences of each language join as that language's sentences do.
  if (!text.En.empty() && text.En[0] == ' ') text.En.erase(0, 1);
  return text;
}

}  // namespace

std::string JustificationJa(const TTaxon& taxon, const TAssessment& assessment) {
  return Justification(taxon, assessment).Ja;
}

std::string JustificationEn(const TTaxon& taxon, const TAssessment& assessment) {
  return Justification(taxon, assessment).En;
}
