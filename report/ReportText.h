#pragma once
// The sentences of a taxon's report, in Japanese and in English, made from
// the same figures: the table's cells (so every number is the table's) and
// the listing's readings. Plain text; the page escapes it.

#include <map>
#include <string>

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

// How the model reads the survey, with what an assessor confirms, a few sentences.
std::string ModelJa();
std::string ModelEn();

// The paragraph an assessor pastes into an assessment.
std::string JustificationJa(const TTaxon& taxon, const TAssessment& assessment, const TTableCells& cells);
std::string JustificationEn(const TTaxon& taxon, const TAssessment& assessment, const TTableCells& cells);
