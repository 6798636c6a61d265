#pragma once
// The sentences of a taxon's report, in Japanese and in English, made from
// the same figures: the table's cells (so every number is the table's) and
// the listing's readings. Plain text; the page escapes it.

#include <map>
#include <string>
#include <vector>

#include "assess/Taxon.h"

// A taxon's row of the table, cell by column name.
class TTableCells {
 public:
  TTableCells(const TTaxon& taxon, const TAssessment& assessment);
  // REQUIRES: a column of AssessmentColumns().
  const std::string& operator[](const std::string& column) const { return FCells.at(column); }

 private:
  std::map<std::string, std::string> FCells;
};

// An attitude as a reader is told it, "最良推定" / "best estimate".
std::string AttitudeJa(TAttitude attitude);
std::string AttitudeEn(TAttitude attitude);

// How the model reads the survey, point by point in words an assessor can
// check, with what its survival rule means for the taxon's meshes.
std::string ModelJa(const TTaxon& taxon);
std::string ModelEn(const TTaxon& taxon);

// A category as a Japanese red list names it, "EN（絶滅危惧IB類）".
std::string CategoryJa(const std::string& category);

// How an assessor's column the program knows (KnownAssessorColumns) is
// named on a report: "学名" / "scientific name"; "" for one it does not know.
std::string AssessorColumnJa(const std::string& key);
std::string AssessorColumnEn(const std::string& key);

// One line of the checklist of the supporting information an assessment is
// filed with: the IUCN's documentation standards (Documentation Standards and
// Consistency Checks for IUCN Red List Assessments and Species Accounts,
// Table 1 "Required supporting information under all conditions": the
// scientific name, the higher taxonomy, the taxonomic authority, the category
// and criteria, the rationale, the data behind the criteria, the population
// trend, the bibliography, the assessors and reviewers), with what a
// regional list adds (its scope, the survey years, the generation length's
// source) and, where the category changed since the list before, the reason
// (Guidelines §2.2.1). Missing names the assessor's columns that would hold
// it, "" where the row or the program holds it.
struct TSupportingItem {
  std::string Ja;
  std::string En;
  std::vector<std::string> Missing;
};
std::vector<TSupportingItem> SupportingInformation(const TTaxon& taxon, const TAssessment& assessment);
// The columns missing, over every item, "authority; threats"; "" where none is.
std::string MissingInformation(const TTaxon& taxon, const TAssessment& assessment);

// The paragraph an assessor pastes into an assessment, one a language, in
// plain prose: the listing and the attitude, the data observed, what was
// estimated, projected and inferred from them, each criterion's reading with
// the horizon it looks over and why, the plausible ranges, and what is not
// assessed. Its figures are cited as Criteria.h cites them.
std::string JustificationJa(const TTaxon& taxon, const TAssessment& assessment);
std::string JustificationEn(const TTaxon& taxon, const TAssessment& assessment);
