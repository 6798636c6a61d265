#pragma once
// vanterra-batch's command line: its usage text and its options.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "assess/Listing.h"
#include "redlist/ListDefaults.h"
#include "redlist/TaxonRow.h"
#include "redlist/TextEncoding.h"

struct TBatchOptions {
  enum class TAction { Run, Help, Version };
  TAction Action = TAction::Run;
  std::string Input;  // a file name, or - for standard input
  std::optional<std::string> Output;
  std::string ChartDir;
  std::string CurvesDir;
  std::string SensitivityFile;
  std::string RecordFile;
  std::string ReportDir;
  std::string CommandLine;  // as given, each argument quoted where a shell would need it
  unsigned Jobs = 1;        // the number of cores unless -j
  std::int32_t Runs = DefaultRunsPerTaxon;
  std::int32_t Draws = DefaultDraws;
  TAttitude Attitude = DefaultAttitude;
  double ProtectionSuccess = DefaultProtectionSuccess;
  bool FromMonteCarlo = false;
  bool Quiet = false;
  bool Excel = false;
  std::optional<TEncoding> Encoding;
  char Delimiter = ',';
  std::string GenerationColumn = ::GenerationColumn;
};

// A command line that cannot be followed, or a file that cannot be read or
// written as the options say: the program says what() and ends with status 2.
struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The options, each value given as the next argument, glued to a short
// option (-j2) or after = on a long one (--runs=50). --help and --version
// end the reading there. Throws TUsageError.
TBatchOptions ParseBatchOptions(int argc, const char* const* argv);

// What --help prints.
std::string BatchUsageText();
