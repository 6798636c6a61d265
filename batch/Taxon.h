#pragma once
// One taxon of a red list: read from its CSV row, simulated as a fresh start
// of the window would simulate it, with its exact extinction probabilities
// and its criterion E category.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/Csv.h"
#include "batch/ExactExtinction.h"
#include "model/uSimulation.h"

class TBitmap;

// A row that cannot be assessed: which column, and why.
struct TRowError : std::runtime_error {
  TRowError(std::string column, const std::string& message) : std::runtime_error(message), Column(std::move(column)) {}
  std::string Column;
};

// Where the columns of a taxon stand in the header. Throws std::invalid_argument
// naming a required column that is missing.
struct TColumns {
  int Taxon = -1;
  std::array<int, 4> Abundance{};
  std::array<int, 6> Changes{};
  int Runs = -1;
  int GenerationYears = -1;

  static TColumns FromHeader(const std::vector<std::string>& header);
};

struct TTaxon {
  std::string Name;
  std::array<std::int32_t, 4> Abundance{};  // meshes per abundance class
  std::array<std::int32_t, 6> Changes{};    // meshes per kind of change, as entered
  std::int32_t Runs = 0;
  std::optional<double> GenerationYears;
  int Line = 0;
};

// Throws TRowError for a missing or non-numeric count, a negative one, no
// meshes, no change observed, or a run count or generation length out of range.
TTaxon ReadTaxon(const TCsvRecord& record, const TColumns& columns, std::int32_t defaultRuns);

struct TAssessment {
  std::int32_t InitialPlants = 0;
  TRunTally Tally;
  TExtinctionCurve Exact{};
  std::string Category;
};

// Runs the taxon after a fresh start of the random source and, where `chart`
// is given, draws on it what the window's chart would show after that
// Calculate. Throws TRowError when its totals are too large.
TAssessment AssessTaxon(const TTaxon& taxon, bool categoryFromMonteCarlo, TBitmap* chart);

// The table's header and one taxon's row: the figures, the category, then the
// row as read (its line, counts and generation length) and the CR and EN
// limits in years that the category used.
std::string AssessmentHeader();
std::string AssessmentRow(const TTaxon& taxon, const TAssessment& assessment);

// The 95 % Wilson score interval for k successes in n trials, as fractions.
std::array<double, 2> WilsonInterval(std::int32_t k, std::int32_t n);

// A file name for a taxon's chart: its name with every character that a file
// system might refuse or read as a path replaced by "_".
std::string SafeFileName(const std::string& taxon);
