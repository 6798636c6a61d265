#include "report/ReportText.h"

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

std::string CategoryJa(const std::string& category) {
  if (category == "CR") return "CR（絶滅危惧IA類）";
  if (category == "EN") return "EN（絶滅危惧IB類）";
  if (category == "VU") return "VU（絶滅危惧II類）";
  if (category == "NT") return "NT（準絶滅危惧）";
  if (category == "DD") return "DD（情報不足）";
  return "該当なし（-）";
}

std::int64_t ChangedMeshes(const TTaxon& taxon) {
  std::int64_t changed = 0;
  for (const std::int32_t count : taxon.Changes) changed += count;
  return changed;
}

std::int64_t WithPlants(const TTaxon& taxon) { return MeshesWithPlants(TMeshes{taxon.Abundance, taxon.Unknown}); }

}  // namespace

TTableCells::TTableCells(const TTaxon& taxon, const TAssessment& assessment) {
  const std::vector<std::string> names = AssessmentHeaderCells();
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

std::string ModelJa() {
  return "各メッシュを1つの下位個体群とし、現存株数の階級ごとに代表の株数（" + ClassPlantsText("、", "、") +
         "株）を置いて、これを成熟個体とみなす。10年を1期として10期のあいだ、株のある各メッシュは、"
         "最近の変化のメッシュ数の割合で変化の種類を1つ引き、その種類の範囲で比率を引いて株数に掛ける（絶滅は" +
         DiedOutScale() +
         "倍）。絶滅の数には入力より1メッシュ多く数える。厳密解は各メッシュをマルコフ連鎖として計算し、"
         "モンテカルロの結果は起動直後のウィンドウと同じ試行である。基準Bは評価しない"
         "（メッシュ調査からは2 km × 2 kmの占有面積も所在地数も得られない）ので、どの基準にも該当しないときは「-」"
         "とし、LCとはしない。";
}

std::string ModelEn() {
  return "Each surveyed mesh is one subpopulation holding the representative plants of its abundance class (" +
         ClassPlantsText(", ", " and ") +
         "), taken as mature individuals. For ten periods of ten years, each mesh with plants draws one kind of "
         "change with the shares of the change counts and a ratio within that kind, which scales its plants (a "
         "mesh that dies out by " +
         DiedOutScale() +
         "); the died-out kind counts one mesh more than entered. The exact probabilities follow each mesh as a "
         "Markov chain; the Monte Carlo rates are the window's runs after a fresh start. Criterion B is not "
         "assessed (a mesh survey gives neither the area of occupancy at the 2 x 2 km scale nor the number of "
         "locations), so no criterion met is \"-\", never LC.";
}

std::string JustificationJa(const TTaxon& taxon, const TAssessment& a, const TTableCells& c) {
  std::string text =
      taxon.Name + "は、" + AttitudeJa(a.Listing.Attitude) + "の立場で" + CategoryJa(a.Listing.Category) +
      (a.Listing.CriteriaText.empty() ? "" : "、" + a.Listing.CriteriaText) + "と評価される。植物のある" +
      std::to_string(WithPlants(taxon)) + "メッシュ（～10株 " + c["a1"] + "、～100株 " + c["a2"] + "、～1000株 " +
      c["a3"] + "、1000株～ " + c["a4"] + (taxon.Unknown > 0 ? "、階級不明 " + c["unknown"] : "") +
      "）から、成熟個体数は" + c["population"] + "株（" + c["population_low"] + "株以上" +
      (c["population_high"].empty() ? "" : "、" + c["population_high"] + "株以下") + "）と推定される。変化を調べた" +
      std::to_string(ChangedMeshes(taxon)) + "メッシュのうち、絶滅 " + c["c1"] + "、～1/100 " + c["c2"] + "、～1/10 " +
      c["c3"] + "、～1/2 " + c["c4"] + "、～1 " + c["c5"] + "、維持 " + c["c6"] +
      "であった。各メッシュを1つの下位個体群とみなしてこの変化を10年ごとに当てはめると、" + c["a3_years"] +
      "年間の予測減少率は" + c["a3_reduction"] + "％（範囲 " + c["a3_lo"] + "～" + c["a3_hi"] + "％、基準A3：" +
      c["category_a3"] + "）、100年以内の絶滅確率は" + c["exact_100"] + "％（95％区間 " + c["exact_lo_100"] + "～" +
      c["exact_hi_100"] + "％、基準E：" + c["category"] + "）、絶滅までの時間の中央値は" +
      c["median_extinction_years"] + "年である。基準C：" + a.AtBest.TextC() + "（" + c["category_c"] + "）。基準D：" +
      a.AtBest.D.Text() + "（" + c["category_d"] + "）。評価区分は " + a.Listing.DecidedBy +
      " により決まり、妥当な範囲は " + c["red_list_range"] + " である。基準Bは評価していない。";
  return text;
}

std::string JustificationEn(const TTaxon& taxon, const TAssessment& a, const TTableCells& c) {
  const std::int64_t changed = ChangedMeshes(taxon);
  std::string text =
      taxon.Name + " is listed " + a.Listing.Category +
      (a.Listing.CriteriaText.empty() ? " (no criterion met at VU)" : " (" + a.Listing.CriteriaText + ")") +
      " on the " + AttitudeEn(a.Listing.Attitude) + ". A survey of " + std::to_string(WithPlants(taxon)) +
      " meshes with plants (" + c["a1"] + " of up to 10 plants, " + c["a2"] + " up to 100, " + c["a3"] +
      " up to 1000, " + c["a4"] + " more" + (taxon.Unknown > 0 ? ", " + c["unknown"] + " of unknown class" : "") +
      ") gives an estimated " + c["population"] + " mature individuals (at least " + c["population_low"] +
      (c["population_high"].empty() ? "" : ", at most " + c["population_high"]) + "). Of the " +
      std::to_string(changed) + (changed == 1 ? " mesh" : " meshes") + " surveyed for change, " + c["c1"] +
      " had died out, " + c["c2"] + " fell to 1/100 or less, " + c["c3"] + " to 1/100–1/10, " + c["c4"] +
      " to 1/10–1/2, " + c["c5"] + " to 1/2–the former number and " + c["c6"] +
      " stayed as they were. Taking each mesh as one subpopulation and these changes as those of every ten "
      "years, the projected reduction over " +
      c["a3_years"] + " years is " + c["a3_reduction"] + " % (range " + c["a3_lo"] + "–" + c["a3_hi"] +
      " %; criterion A3: " + c["category_a3"] + ") and the probability of extinction within 100 years " +
      c["exact_100"] + " % (95 % range " + c["exact_lo_100"] + "–" + c["exact_hi_100"] +
      " %; criterion E: " + c["category"] + "); the median time to extinction is " + c["median_extinction_years"] +
      " years. Criterion C: " + a.AtBest.TextC() + " (" + c["category_c"] + "). Criterion D: " + a.AtBest.D.Text() +
      " (" + c["category_d"] + "). The category is decided by " + a.Listing.DecidedBy + "; its plausible range is " +
      c["red_list_range"] + ". Criterion B was not assessed.";
  return text;
}
