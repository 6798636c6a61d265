// The justification an assessor pastes, read as a reviewer reads it: for a
// table of surveys and attitudes, the sentences that carry the listing, the
// data, the horizons and the criteria, word for word in both languages; in
// every case no formula inside a sentence and no English inside the
// Japanese; and the record holding the same paragraphs the report prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "assess/Taxon.h"
#include "report/Record.h"
#include "report/ReportText.h"
#include "tests/ParamNames.h"

namespace {

struct TJustificationCase {
  const char* name;
  TTaxon Taxon;
  TAttitude Attitude;
  std::vector<std::string> En;  // sentences the English paragraph holds
  std::vector<std::string> Ja;
};

TTaxon Survey(const char* name, std::array<std::int32_t, 4> abundance, std::array<std::int32_t, 6> changes,
              std::optional<double> generationYears = {}, std::int32_t unknown = 0) {
  TTaxon t;
  t.Name = name;
  t.Abundance = abundance;
  t.Changes = changes;
  t.GenerationYears = generationYears;
  t.Unknown = unknown;
  t.Runs = 10;
  t.Line = 2;
  return t;
}

TTaxon Overridden() {
  TTaxon t = Survey("Tachibana", {1, 0, 0, 0}, {0, 0, 0, 0, 0, 1});
  t.OverrideCategory = "EN";
  t.OverrideReason = "planted stock";
  return t;
}

std::vector<TJustificationCase> Cases() {
  return {
      {"CriterionDAloneWhereNoDeclineWasObserved",
       Survey("Tachibana", {1, 0, 0, 0}, {0, 0, 0, 0, 0, 1}),
       TAttitude::Best,
       {"Tachibana is listed Critically Endangered (CR) under criterion D. The listing takes the best estimate; the "
        "plausible range holds CR alone.",
        "The survey observed plants in 1 mesh (1 with up to 10 plants) and the recent change of 1 mesh: 1 stayed as "
        "it was.",
        " Criterion D: the estimated number of mature individuals is 3 (plausible range 1–10), which meets CR (fewer "
        "than 50).",
        "(plausible range 3–96 %), which meets EN (at least 50 %), but no decline was observed, so it is not listed "
        "on.",
        // Short of certain, neither the figure nor its range's end reads 100 %.
        "extinction within 100 years of 99.9 % (plausible range 29 % to above 99.999 %)"},
       {"TachibanaをCR（絶滅危惧IA類）と評価する（基準Dに該当）。評価は最良推定による。妥当な範囲はCRだけである。",
        "調査では1メッシュで植物が観察された（10株まで1）。最近の変化を観察した1メッシュのうち、変化なし1であった。",
        "基準D：推定成熟個体数は3（妥当な範囲 1～10）で、CR（50未満）に当たる。",
        "で、EN（50％以上）に当たる。ただし減少が観察されていないので、この基準では評価しない。",
        "100年以内の絶滅確率は99.9％（妥当な範囲 29％～99.999％超）"}},
      {"PrecautionaryReadsTheHighEndBesideTheBestEstimate",
       Survey("カタクリ", {12, 5, 2, 0}, {3, 1, 2, 4, 6, 9}, 8, 2),
       TAttitude::Precautionary,
       {"カタクリ is listed Critically Endangered (CR) under criterion A3b. The listing takes a precautionary attitude "
        "to uncertainty: each criterion is read at the high end of its plausible range (the 97.5 % quantile of the "
        "projections, the fewest plants the abundance classes allow), where the best estimate is EN; the plausible "
        "range runs from EN to CR.",
        " Criterion A3b: the reduction projected over 24 years (three generations of 8 years) is 75 % (plausible "
        "range 55–88 %), which meets EN (at least 50 %); at the high end of its plausible range it meets CR.",
        "the reduction projected over 16 years (two generations of 8 years) is 60 %",
        " Decline was observed in 16 meshes, from which a continuing decline is inferred.",
        "(a mesh of unknown class holding 1 plant or more)"},
       {"カタクリをCR（絶滅危惧IA類）と評価する（基準A3bに該当）。不確かさには予防的な立場をとり、各基準を妥当な範囲の"
        "上端"
        "（予測の97."
        "5％分位点、株数の階級が許す最も少ない株数）で読む。最良推定はENで、妥当な範囲はENからCRまでである。",
        "基準A3b：24年（世代長8年の3世代）の予測減少率は75％（妥当な範囲 55～88％）で、EN（50％以上）に当たる。"
        "妥当な範囲の上端ではCRに当たる。",
        "減少が観察された16メッシュから、継続的な減少が推察される。"}},
      {"NearThreatenedNamesTheCriteriaNearlyMet",
       Survey("サクラソウ", {30, 40, 10, 2}, {1, 0, 2, 3, 8, 30}),
       TAttitude::Best,
       {"サクラソウ is listed Near Threatened (NT): on the best estimate it meets no criterion at Vulnerable, but the "
        "plausible range reaches it, and criterion C1+2a(ii) is nearly met.",
        "; so C is not met; at the high end of its plausible range it meets VU.",
        "a probability of extinction within 100 years of below 0.001 % (plausible range up to 0.031 %)",
        "the reduction projected over 10 years (no generation length is given) is 18 %"},
       {"サクラソウをNT（準絶滅危惧）と評価する。最良推定ではどの基準もVU（絶滅危惧II類）に当たらないが、妥当な範囲は"
        "VUに届き、基準C1+2a(ii)にほぼ該当する。",
        "よって基準Cには当たらない。妥当な範囲の上端ではVUに当たる。"}},
      {"NoCriterionMetIsNotLeastConcern",
       Survey("Common herb", {200, 300, 150, 60}, {1, 0, 0, 1, 3, 120}, 5),
       TAttitude::Best,
       {"Common herb meets none of the criteria assessed at Vulnerable and is not listed (\"-\"); that is not a "
        "listing as Least Concern. The listing takes the best estimate; the plausible range holds no threatened "
        "category.",
        "the reduction projected over 15 years (three generations of 5 years) is 4 % (plausible range 1–8 %), which "
        "does not meet VU (at least 30 %)",
        "a median time to extinction of more than 1000 years."},
       {"Common herbは、評価したどの基準でもVU（絶滅危惧II類）に当たらず、該当なし（-）とする。これは低懸念（LC）との"
        "評価ではない。",
        "絶滅までの時間の中央値は1000年超と予測される。"}},
      {"HorizonsSayWhyTheyAreAsLongAsTheyAre",
       Survey("Long generations", {5, 3, 2, 1}, {2, 1, 1, 1, 2, 8}, 40),
       TAttitude::Best,
       {"Criterion A3b: the reduction projected over 100 years (three generations of 40 years would be 120 years; no "
        "criterion looks further than 100) is 99 % (plausible range 86–100 %), which meets CR (at least 80 %)."},
       {"100年（世代長40年の3世代は120年だが、基準が見るのは100年まで）"}},
      {"ShortGenerationsLeaveTheYears",
       Survey("Fast decline", {40, 10, 0, 0}, {30, 10, 5, 2, 1, 2}, 2.5),
       TAttitude::Evidentiary,
       {"over 10 years (longer than three generations of 2.5 years, 7.5 years)",
        "The Guidelines (section 3.2.3) ask assessors to resist this attitude."},
       {"10年（世代長2.5年の3世代の7.5年より長い）", "使用指針（3.2.3節）は証拠重視の立場をとらないよう求めている。"}},
      {"TheAssessorsCategoryStandsWithItsReason",
       Overridden(),
       TAttitude::Best,
       {"The assessor lists Tachibana Endangered (EN) in place of the program's CR, for this reason: planted stock. "
        "The program's reading follows. Tachibana is listed Critically Endangered (CR) under criterion D."},
       {"評価者はTachibanaを、プログラムのCR（絶滅危惧IA類）に代えてEN（絶滅危惧IB類）とした。理由：planted stock。"
        "以下はプログラムの評価である。"}},
  };
}

class Justifications : public testing::TestWithParam<TJustificationCase> {};

TEST_P(Justifications, SayTheListingItsDataAndItsHorizonsInWords) {
  const TJustificationCase& c = GetParam();
  const TAssessment a = AssessTaxon(c.Taxon, false, nullptr, 200, {}, c.Attitude);
  const std::string en = JustificationEn(c.Taxon, a);
  const std::string ja = JustificationJa(c.Taxon, a);
  for (const std::string& sentence : c.En) EXPECT_NE(en.find(sentence), std::string::npos) << sentence << "\n" << en;
  for (const std::string& sentence : c.Ja) EXPECT_NE(ja.find(sentence), std::string::npos) << sentence << "\n" << ja;
  EXPECT_NE(en.find(" Criterion B was not assessed: "), std::string::npos) << en;
  EXPECT_NE(ja.find("基準Bは評価していない"), std::string::npos) << ja;

  // No formula inside a sentence: no comparison, no quantity's symbol.
  for (const std::string& paragraph : {en, ja})
    for (const char* formula : {"=", "≥", "≤", "<", ">", "N0", "R(", "P(", "E[", "c1"})
      EXPECT_EQ(paragraph.find(formula), std::string::npos) << formula << "\n" << paragraph;
  // No English inside the Japanese: each run of Latin letters is a code the
  // red lists write in Latin letters, a unit, or the taxon's and the assessor's own words.
  const std::set<std::string> codes{"CR", "EN", "VU", "NT", "LC", "DD", "A3b", "A3", "C",  "C1", "C2a",
                                    "D",  "D1", "E",  "B",  "a",  "ii", "km",  "IA", "IB", "II"};
  std::string rest = ja;
  for (std::size_t at; (at = rest.find(c.Taxon.Name)) != std::string::npos;) rest.erase(at, c.Taxon.Name.size());
  if (!c.Taxon.OverrideReason.empty()) rest.erase(rest.find(c.Taxon.OverrideReason), c.Taxon.OverrideReason.size());
  const std::regex latin("[A-Za-z][A-Za-z0-9]*");
  for (auto word = std::sregex_iterator(rest.begin(), rest.end(), latin); word != std::sregex_iterator(); ++word)
    EXPECT_TRUE(codes.count(word->str()) == 1) << word->str() << " in\n" << ja;
}

INSTANTIATE_TEST_SUITE_P(Cases, Justifications, testing::ValuesIn(Cases()), TByName());

TEST(Justification, TheRecordHoldsTheParagraphsTheReportPrints) {
  const TTaxon taxon = Survey("カタクリ", {12, 5, 2, 0}, {3, 1, 2, 4, 6, 9}, 8, 2);
  const TAssessment a = AssessTaxon(taxon, false, nullptr, 50);
  const auto record = nlohmann::json::parse(AssessmentRecord(taxon, a, {"list.csv", "1", false}));
  EXPECT_EQ(record["justification"]["ja"], JustificationJa(taxon, a));
  EXPECT_EQ(record["justification"]["en"], JustificationEn(taxon, a));
}

}  // namespace
