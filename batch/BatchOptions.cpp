#include "batch/BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "assess/Listing.h"
#include "redlist/Decimal.h"
#include "redlist/ListOptions.h"
#include "report/CommandLine.h"

namespace {

// The usage text, its account of the criteria and the listing read from their tables.
const char* const UsageHead = R"usage(usage: vanterra-batch [options] FILE

Assesses every taxon of a red list: the Monte Carlo rates the Vanterra window
shows after a fresh start (mc), the exact extinction probabilities of the same
model computed without sampling (exact), and the criterion E category.

FILE is a CSV file, or - for standard input: a header row, then one taxon a
row, comma-separated (or see --delimiter), quoted fields allowed, lines ending
in LF, CR LF or CR; a row with a field of more than 1048576 bytes (1 MB)
fails. It may be UTF-8 (with or without a byte-order mark) or
CP932 (Shift_JIS, as spreadsheets on Japanese Windows save "CSV"); which one
is found from the bytes unless --encoding says, and a CP932 file is named on
standard error. The columns are found by name, without regard to case, the
spaces around a name, or a space for an underscore ("Generation years" is
generation_years); every other column is the assessor's (below):
  taxon              the taxon's name (spaces around it are dropped)
  a1 a2 a3 a4        meshes with up to 10, 100, 1000 and more than 1000 plants
  c1 ... c6          meshes that died out; fell to 1/100 or less; to 1/100-1/10;
                     to 1/10-1/2; to 1/2-the former number; stayed as they were
                     (as entered in the window: the died-out class counts one
                     mesh more inside)
  runs               optional: runs for this taxon (default: --runs)
  generation_years   optional: generation length in years, for the category
                     (or the column --generation-column names)
  unknown            optional: meshes known to hold plants whose abundance
                     class is unknown (not simulated by the runs; the exact
                     best estimate spreads them over the classes as the known
                     meshes are, the bounds take them all as a4 and all as a1)
  protected_a1 ... protected_a4
                     optional: of a1 ... a4, the meshes that lie in protected
                     areas (each at most its a count; missing is 0); unknown
                     meshes are never counted as protected
Counts are decimal whole numbers (spaces around them allowed); unlike the
window's fields, hexadecimal (0x10, $10) is not taken.

Every other column with a name is the assessor's: kept as written, in its
order, after the table's own columns, in the record and on the report's first
lines ("input_" before a name the table uses itself); one the program does not
know is named on standard error, for a misspelt column of its own. Known, and
shown in their place in the report: scientific_name (in italics), authority,
family, scope (national, regional or global), assessor, reviewer,
assessment_date, survey_years ("1994-2003"), generation_source, threats,
references; previous_category with previous_year (the category of the list
before: a code or its Japanese name) and change_reason (genuine or not, as the
guidelines ask for a change); override_category with override_reason (the
assessor's category, which then stands; a row with one and not the other
fails). The report ends with a checklist of the supporting information held
and missing.

Each taxon is simulated from the random source's start state, so a row's
figures depend only on that row.

The output (CSV, to standard output unless -o) has per taxon: taxon,
initial_plants, runs, mc_000 ... mc_100 (percent of runs extinct at each
tenth year, as the window shows them), mc_100_wilson_low and
mc_100_wilson_high (95 % Wilson interval of the 100-year rate, percent),
exact_000 ... exact_100 (exact probabilities, percent), category, then the row
as read: line (its line in FILE), a1 ... a4, c1 ... c6, generation_years, and
cr_horizon_years and en_horizon_years (the CR and EN time limits used).

Then the uncertainty: unknown, draws, exact_lo_000 ... exact_lo_100 and
exact_hi_000 ... exact_hi_100 (percent: the 2.5 % and 97.5 % quantiles of the
exact probabilities over --draws draws of the class shares from a Dirichlet
distribution with the change counts as the model weighs them, the died-out one
one higher; each row starts the same random stream, so its figures depend only
on that row), category_low and category_high (the same rule on the bounds),
category_range (the plausible range of criterion E's categories, e.g.
"VU–CR", or "EN" where the bounds agree; "-", never LC), decided_by (the
threshold that decided the category, e.g. "P(10.02 y) = 23.4 % ≥ 20 %") and
warnings (the exact probability outside the Monte Carlo 100-year rate's
Wilson interval: sampling noise, which more runs narrow; fewer than 10 meshes
with an observed change; at most 5 meshes with plants, where VU D2 may apply).

Then the listing: a3_reduction (percent R(h) for criterion A3 over
a3_years), a3_lo and a3_hi (its 2.5 % and 97.5 % quantiles over the draws),
category_a3, population (N0), population_low and population_high (its range
by the class bounds; empty where it has no upper bound), category_c and
category_d (each criterion's best estimate), median_extinction_years (the
first whole year at which the exact probability of extinction, walked on
past 100 years and read linearly between tenth years, reaches 50 %; ">1000"
where it does not within 1000 years), red_list_category (the listed
category, CR, EN, VU, NT or -), red_list_range (the plausible range,
"VU–CR"), criteria ("EN A3b; C1; E") and attitude; program_category
(the program's listing, which an override_category replaces in
red_list_category), listed_by (program or assessor), change (up, down, same,
or changed where DD is on either side; empty without a previous_category) and
missing_information (the checklist's missing columns, "authority; threats");
then red_list_best (the best estimate), decline_observed (yes where a mesh is
entered in c1 ... c5; no: A3, C and E are not listed on) and nearly_met (for
NT, the criteria whose range reaches VU). The warnings then say where no
decline was observed, where one was in fewer than 3 meshes, and where the
range spans - to CR (DD may be considered).

Then what protection would change. In each period, independently, a
protected mesh keeps its plants unchanged with probability P
(--protection-success); otherwise it changes as every other mesh does. Its
curves are exact: P's binomial mixture of an unprotected mesh's curves over
the periods it changed in. protection_success (P), protected_a1 ...
protected_a4 (as read), protected_exact_000 ... protected_exact_100
(percent), protected_exact_lo_100 and protected_exact_hi_100 (their 95 %
range from the same draws as the assessment's own, paired),
protected_expected_plants (E[N] at 100 years), protected_a3_reduction,
protected_red_list_category, protected_red_list_range and protected_criteria
(the listing under protection: A3 and C1 from the protected expectations, E
from the protected probabilities, C2a and D as they are, since protection
changes neither the plants now nor the decline observed); then the fewest
meshes more to protect, among the unprotected known ones, so that the best
estimate's category (the highest over A3, C, D and E) falls by at least one
step: protect_a1 ... protect_a4 and protect_total (fewest in all, ties to the
lowest P(100 y), then to the fewest of a1, of a2, ...), protect_category and
protect_exact_100 (what they give), and protect_note where none will do (D
or C2a hold the category whatever is protected, or protecting every known
mesh is not enough) or the taxon is not listed threatened. The search is
exact: protecting a mesh more never raises a probability of extinction nor
lowers an expected count, so a choice of more meshes than the best found is
never read.

)usage";

const char* const UsageOptions = R"usage(options:
  -o FILE          write the table to FILE: a regular file is replaced whole,
                   never half-written, keeping its permissions (links are
                   followed), and only where you may write it; a FIFO or
                   device is written straight. FILE, -o, --record and
                   --sensitivity must be distinct files; each output is
                   checked before the first taxon is assessed
  -j N             taxa assessed at once (default: the number of cores)
  --runs N         runs for rows without a runs value (default RUNS)
  --from exact     categories from the exact probabilities (default)
  --from mc        categories from the Monte Carlo rates
  --chart DIR      write each taxon's chart as DIR/<taxon>.png, under a title
                   line: taxon, listed category, version and date
  --attitude A     which category of the plausible range is listed: best
                   (default), precautionary or evidentiary; the Guidelines
                   (section 3.2.3) ask assessors to resist an evidentiary
                   attitude
  --protection-success P
                   the chance (0 to 1, default 0.5) that a protected mesh
                   keeps its plants through a period of ten years; otherwise
                   it changes as every other mesh does
  --draws N        Dirichlet draws for the bounds (default DRAWS; at most
                   MAXDRAWS, each kept until its quantiles are read; 0: bounds
                   from the unknown meshes alone, at the cost of the table
                   without them)
  --sensitivity FILE
                   write, per taxon and input count, the exact 100-year
                   probability and category with that count one lower and one
                   higher, and without the added died-out mesh, with the
                   listed category as the table lists it under --attitude and
                   --draws and what decided it (CSV)
  --curves DIR     write each taxon's exact curve with its 95 % band, Monte
                   Carlo rates and criterion E thresholds as DIR/<taxon>.png
  --report DIR     write DIR/index.html, the list with each taxon's listed
                   category, and DIR/<taxon>.html, a page per taxon to file
                   with an assessment: the survey, the model, the curves, the
                   criteria, the listing, a justification in Japanese and
                   English, the sensitivity and how to reproduce it; each page
                   self-contained and printable on A4; a name of more than 200
                   characters is shown by its first 199 and "..." there, in the
                   pictures' titles and on standard error (the table and the
                   record keep it whole). The report is written in a new
                   folder beside DIR and replaces it whole at the end, so that
                   a run stopped part way leaves the report DIR held; the
                   index lists the first 1000 failed rows and counts the rest.
                   A DIR that holds files this program did not write (it lists
                   its own in DIR/.vanterra-report) is refused, naming them;
                   no output may lie in it. DIR may be a link, which
                   is followed, but not one that another user owns in a folder
                   anyone may write in (such as /tmp), as the kernel refuses it;
                   the same holds for --chart and --curves
  --record FILE    write one JSON object per taxon (JSON Lines): inputs,
                   program, random streams, horizons, probabilities with
                   bounds, category, range, what decided it, warnings
  --encoding E     read FILE as utf-8 or cp932
  --delimiter D    fields separated by D: , (default), ; or tab
  --generation-column NAME
                   read the generation lengths from column NAME (matched as
                   every column name is); the header must have it
  --excel          write the table as Excel on Windows opens it by
                   double-click: UTF-8 with a byte-order mark, CR LF line ends,
                   a cell beginning with =, +, -, @, a tab or a carriage
                   return prefixed with ' so it is text, never a formula (a
                   lone -, no category, stays); without --excel every cell is
                   written as it is, byte for byte
  --quiet          no progress bar and no summary
  --version        print the version
  --help           print this text

Standard error shows a progress bar with the time left (on a terminal; it
counts the runs and the Dirichlet draws), the rows that failed and warnings
(unused columns, taxa named twice) as they come, and a summary.

exit status: 0 when every row was assessed, 1 when any row failed or a page
or the index of --report could not be written (each is named on standard
error with its file, line and what failed), 2 for a usage
error or a file that cannot be read or written, 130, 143, 129 or 141 after
SIGINT, SIGTERM, SIGHUP or SIGPIPE (files half-written are removed).
)usage";

template <typename Number>
Number WholeNumber(const std::string& option, const std::string& text, Number least) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < least)
    throw TUsageError(option + " needs a " + (least > 0 ? "positive" : "non-negative") + " whole number, not \"" +
                      text + "\"");
  return value;
}

template <typename Number>
Number PositiveNumber(const std::string& option, const std::string& text) {
  return WholeNumber<Number>(option, text, 1);
}

TEncoding EncodingOption(const std::string& text) {
  if (const std::optional<TEncoding> encoding = EncodingNamed(text)) return *encoding;
  throw TUsageError("--encoding takes " + std::string(EncodingNamesText) + ", not \"" + text + "\"");
}

char DelimiterOption(const std::string& text) {
  if (const std::optional<char> delimiter = DelimiterNamed(text)) return *delimiter;
  throw TUsageError("--delimiter takes " + std::string(DelimiterNamesText) + ", not \"" + text + "\"");
}

// The value of an option that names a file or folder: an empty name is refused.
std::string NamedValue(const std::string& option, std::string value, const char* what) {
  if (value.empty()) throw TUsageError(option + " needs " + what);
  return value;
}

}  // namespace

TBatchOptions ParseBatchOptions(int argc, const char* const* argv) {
  TBatchOptions options;
  options.Jobs = std::max(1u, std::thread::hardware_concurrency());
  bool haveInput = false;
  options.CommandLine = ShellCommandLine(std::vector<std::string>(argv, argv + argc));
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> glued;
    if (arg.size() > 2 && arg[0] == '-' && (arg[1] == 'o' || arg[1] == 'j')) {
      glued = arg.substr(2);
      arg.resize(2);
    } else if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      glued = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const auto value = [&]() -> std::string {
      if (glued) return *glued;
      if (i + 1 >= argc) throw TUsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.Action = TBatchOptions::TAction::Help;
      return options;
    }
    if (arg == "--version") {
      options.Action = TBatchOptions::TAction::Version;
      return options;
    }
    if (arg == "-o") {
      options.Output = NamedValue(arg, value(), "a file name");
    } else if (arg == "-j") {
      options.Jobs = PositiveNumber<unsigned>(arg, value());
    } else if (arg == "--runs") {
      options.Runs = PositiveNumber<std::int32_t>(arg, value());
    } else if (arg == "--draws") {
      options.Draws = WholeNumber<std::int32_t>(arg, value(), 0);
      if (options.Draws > MaxDraws) throw TUsageError("--draws takes at most " + std::to_string(MaxDraws));
    } else if (arg == "--from") {
      const std::string from = value();
      if (from != "exact" && from != "mc") throw TUsageError("--from takes exact or mc, not \"" + from + "\"");
      options.FromMonteCarlo = from == "mc";
    } else if (arg == "--attitude") {
      const std::string name = value();
      const std::optional<TAttitude> attitude = AttitudeNamed(name);
      if (!attitude) throw TUsageError("--attitude takes " + AttitudeNamesText() + ", not \"" + name + "\"");
      options.Attitude = *attitude;
    } else if (arg == "--protection-success") {
      const std::string text = value();
      double success = 0;
      if (!ReadDecimal(text, success) || !(success >= 0 && success <= 1))
        throw TUsageError("--protection-success takes a number from 0 to 1, not \"" + text + "\"");
      options.ProtectionSuccess = success;
    } else if (arg == "--chart") {
      options.ChartDir = NamedValue(arg, value(), "a folder name");
    } else if (arg == "--curves") {
      options.CurvesDir = NamedValue(arg, value(), "a folder name");
    } else if (arg == "--sensitivity") {
      options.SensitivityFile = NamedValue(arg, value(), "a file name");
    } else if (arg == "--report") {
      options.ReportDir = NamedValue(arg, value(), "a folder name");
    } else if (arg == "--record") {
      options.RecordFile = NamedValue(arg, value(), "a file name");
    } else if (arg == "--encoding") {
      options.Encoding = EncodingOption(value());
    } else if (arg == "--delimiter") {
      options.Delimiter = DelimiterOption(value());
    } else if (arg == "--generation-column") {
      options.GenerationColumn = NamedValue(arg, value(), "a column name");
    } else if (arg == "--excel" || arg == "--quiet") {
      if (glued) throw TUsageError(arg + " takes no value");
      (arg == "--excel" ? options.Excel : options.Quiet) = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw TUsageError("unknown option " + arg);
    } else if (haveInput) {
      throw TUsageError("one input file only");
    } else {
      options.Input = arg;
      haveInput = true;
    }
  }
  if (!haveInput) throw TUsageError("no input file (use - for standard input)");
  return options;
}

std::string BatchUsageText() {
  std::string text = std::string(UsageHead) + ListingUsageText() + "\n" + UsageOptions;
  // The defaults as the program takes them.
  text.replace(text.find("RUNS"), 4, std::to_string(DefaultRunsPerTaxon));
  text.replace(text.find("MAXDRAWS"), 8, std::to_string(MaxDraws));
  text.replace(text.find("DRAWS"), 5, std::to_string(DefaultDraws));
  return text;
}
