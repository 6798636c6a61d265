#pragma once
// How much a taxon's assessment rests on single meshes: its exact 100-year
// probability, its criterion E category and its listed category (the highest
// over A3, C, D and E), each with the quantity that decided it, with each
// input count one higher and one lower (the meshes of unknown class among
// them), and without the died-out mesh the
// distribution adds to what was entered. Criterion E's category comes from
// the exact best estimate, whatever the table's comes from; the listed one
// is listed as the table lists it, from the bounds of the same draws under
// the same attitude, and says which quantity and which bound decided.

#include <optional>
#include <string>
#include <vector>

#include "assess/Taxon.h"

struct TSensitivityVariant {
  double Probability100 = 0;
  std::string Category;
  std::string DecidedBy;  // what decided Category
  std::string Listed;
  std::string ListedDecidedBy;
  // Every criterion at the best estimate, for how far a quantity moves.
  TCriteriaDecisions Criteria;
};

struct TSensitivityRow {
  std::string Input;  // a1 .. a4, c1 .. c6, UnknownColumn, or AddedDiedOutMesh
  std::int64_t Count = 0;
  std::optional<TSensitivityVariant> Lower;   // one less (none where the count is 0 or the survey not assessable)
  std::optional<TSensitivityVariant> Higher;  // one more (none for the added mesh)
  bool ChangesCategory = false;
};

inline constexpr const char* UnknownColumn = "unknown";
inline constexpr const char* AddedDiedOutMesh = "added_died_out_mesh";

struct TSensitivity {
  TSensitivityVariant Base;
  std::vector<TSensitivityRow> Rows;
  // Whether one surveyed mesh more or less in any of a1 .. c6 or unknown changes the
  // category or the listed category.
  bool ChangesWithOneMesh = false;
};

// REQUIRES: a known mesh. draws and attitude as the table's (AssessTaxon).
TSensitivity AssessSensitivity(const TTaxon& taxon, std::int32_t draws, TAttitude attitude);
// How many surveys AssessSensitivity assesses, each with its draws: the
// taxon's, each count (the meshes of unknown class too) one lower (where
// above 0) and one higher, and the one without the added died-out mesh.
std::int64_t SensitivityReadings(const TTaxon& taxon);

// The CSV header and one row per input of a taxon.
std::string SensitivityHeader();
std::string SensitivityRows(const TTaxon& taxon, const TSensitivity& sensitivity);
