// vanterra-batch: assesses a whole red list from a CSV file, one taxon a row.
#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/Csv.h"
#include "batch/CurveChart.h"
#include "batch/Record.h"
#include "batch/Sensitivity.h"
#include "batch/Taxon.h"
#include "platform/Bitmap.h"

#ifndef VANTERRA_VERSION
#define VANTERRA_VERSION "0"
#endif

namespace {

const char* const Usage = R"usage(usage: vanterra-batch [options] FILE

Assesses every taxon of a red list: the Monte Carlo rates the Vanterra window
shows after a fresh start, the exact extinction probabilities, and the
criterion E category. FILE is a CSV file (UTF-8, a header row, comma-separated,
quoted fields allowed), or - for standard input, with these columns, found by
name (others are ignored):
  taxon              the taxon's name
  a1 a2 a3 a4        meshes with up to 10, 100, 1000 and more than 1000 plants
  c1 ... c6          meshes that died out; fell to 1/100 or less; to 1/100-1/10;
                     to 1/10-1/2; to 1/2-the former number; stayed as they were
                     (as entered in the window: the died-out class counts one
                     mesh more inside)
  runs               optional: runs for this taxon (default: --runs)
  generation_years   optional: generation length, for the category
  unknown            optional: meshes known to hold plants whose abundance
                     class is unknown (not simulated by the runs; the exact
                     best estimate spreads them over the classes as the known
                     meshes are, the bounds take them all as a4 and all as a1)

Each taxon is simulated from the random source's start state, so a row's
figures depend only on that row.

The output (CSV, to standard output unless -o) has per taxon: taxon,
initial_plants, runs, mc_000 ... mc_100 (percent extinct at each tenth year,
as the window shows them), mc_100_wilson_low and mc_100_wilson_high (95 %
Wilson interval of the 100-year rate, percent), exact_000 ... exact_100 (exact
probabilities, percent) and category (CR, EN, VU, NT or -, criterion E:
CR >= 50 % within 10 years or 3 generations, EN >= 20 % within 20 years or
5 generations, the longer, at most 100 years; VU >= 10 % within 100 years;
NT >= 0.1 % within 100 years), then the row as read: line, a1 ... a4,
c1 ... c6, generation_years, and the CR and EN horizons in years.

Then the uncertainty: unknown, draws, exact_lo_000 ... exact_lo_100 and
exact_hi_000 ... exact_hi_100 (percent: the 2.5 % and 97.5 % quantiles of the
exact probabilities over --draws draws of the class shares from a Dirichlet
distribution with the change counts as the model weighs them, the died-out one
one higher; each row starts the same random stream, so its figures depend only
on that row), category_low and category_high (the same rule on the bounds),
category_range (the plausible range in IUCN categories, e.g. "EN (VU–CR)",
listed NT where it spans LC and VU or EN and the best estimate is neither, DD
where it spans LC to CR), decided_by (the threshold that decided the category,
e.g. "P(20 y) = 23.4 % ≥ 20 %") and warnings (the Monte Carlo 100-year
Wilson interval missing the exact probability; fewer than 10 meshes with an
observed change).

NT >= 0.1 % within 100 years is a national rule, not an IUCN category: in the
range it counts as LC, and the range's NT is the IUCN one.

options:
  -o FILE        write the table to FILE (replaced whole, never half-written)
  -j N           taxa assessed at once (default: the number of cores)
  --runs N       runs for rows without a runs column (default 10000)
  --from exact   categories from the exact probabilities (default)
  --from mc      categories from the Monte Carlo rates
  --chart DIR    write each taxon's chart as DIR/<taxon>.png
  --draws N      Dirichlet draws for the bounds (default 1000; 0: bounds from
                 the unknown meshes alone, at the cost of the table without them)
  --sensitivity FILE
                 write, per taxon and input count, the exact 100-year
                 probability and category with that count one lower and one
                 higher, and without the added died-out mesh (CSV)
  --curves DIR   write each taxon's exact curve with its 95 % band, Monte Carlo
                 rates and criterion E thresholds as DIR/<taxon>.png
  --record FILE  write one JSON object per taxon (JSON Lines): inputs, program,
                 random streams, horizons, probabilities with bounds, category,
                 range, what decided it, warnings
  --quiet        no progress bar
  --version      print the version
  --help         print this text

exit status: 0 when every row was assessed, 1 when any row failed (each is
named on standard error with its file, line and column), 2 for a usage error
or a file that cannot be read.
)usage";

struct TOptions {
  std::string Input;
  std::string Output;
  std::string ChartDir;
  std::string CurvesDir;
  std::string SensitivityFile;
  std::string RecordFile;
  unsigned Jobs = std::max(1u, std::thread::hardware_concurrency());
  std::int32_t Runs = 10000;
  std::int32_t Draws = 1000;
  bool FromMonteCarlo = false;
  bool Quiet = false;
};

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  bool haveInput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw TUsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << Usage;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "vanterra-batch " VANTERRA_VERSION "\n";
      std::exit(0);
    } else if (arg == "-o") {
      options.Output = value();
    } else if (arg == "-j") {
      options.Jobs = PositiveNumber<unsigned>(arg, value());
    } else if (arg == "--runs") {
      options.Runs = PositiveNumber<std::int32_t>(arg, value());
    } else if (arg == "--draws") {
      options.Draws = WholeNumber<std::int32_t>(arg, value(), 0);
    } else if (arg == "--from") {
      const std::string from = value();
      if (from != "exact" && from != "mc") throw TUsageError("--from takes exact or mc, not \"" + from + "\"");
      options.FromMonteCarlo = from == "mc";
    } else if (arg == "--chart") {
      options.ChartDir = value();
    } else if (arg == "--curves") {
      options.CurvesDir = value();
    } else if (arg == "--sensitivity") {
      options.SensitivityFile = value();
    } else if (arg == "--record") {
      options.RecordFile = value();
    } else if (arg == "--quiet") {
      options.Quiet = true;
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

// A bar on standard error while the work takes more than a moment.
class TProgress {
 public:
  TProgress(std::size_t total, bool shown) : FTotal(total) {
    if (shown && total > 0) FThread = std::thread([this] { Show(); });
  }
  ~TProgress() {
    FDone = true;
    if (FThread.joinable()) FThread.join();
  }
  void Advance() { ++FCount; }

 private:
  void Show() {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    while (!FDone) {
      std::this_thread::sleep_for(50ms);
      if (std::chrono::steady_clock::now() - start < 500ms) continue;
      const std::size_t count = FCount;
      const int filled = static_cast<int>(40 * count / FTotal);
      std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(filled, '#').c_str(), std::string(40 - filled, ' ').c_str(),
                   count, FTotal);
      drawn = true;
    }
    if (drawn) std::fprintf(stderr, "\r%s\r", std::string(60, ' ').c_str());
  }

  std::size_t FTotal;
  std::atomic<std::size_t> FCount{0};
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

// Chart file names, one per taxon, made safe and unique.
std::vector<std::filesystem::path> ChartPaths(const std::string& dir, const std::vector<TTaxon>& taxa) {
  std::vector<std::filesystem::path> paths;
  std::map<std::string, int> used;
  for (const TTaxon& taxon : taxa) {
    std::string name = SafeFileName(taxon.Name);
    if (const int n = ++used[name]; n > 1) name += "-" + std::to_string(n);
    paths.push_back(std::filesystem::path(dir) / std::filesystem::u8path(name + ".png"));
  }
  return paths;
}

// Makes DIR and names one picture in it per taxon.
std::vector<std::filesystem::path> PictureFolder(const std::string& dir, const std::vector<TTaxon>& taxa) {
  if (dir.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw TUsageError("cannot make " + dir + ": " + error.message());
  return ChartPaths(dir, taxa);
}

// Writes `text` beside `name` and renames it over it, so the file is whole or untouched.
void WriteWholeFile(const std::string& name, const std::string& text) {
  const std::filesystem::path target(name);
  const std::filesystem::path temporary = target.string() + ".part-" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::filesystem::remove(temporary);
      throw TUsageError("cannot write " + name);
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary);
    throw TUsageError("cannot write " + name + ": " + error.message());
  }
}

bool SavePicture(const TBitmap& bitmap, const std::filesystem::path& path) {
  return bitmap.Image().save(QString::fromStdU16String(path.u16string()), "PNG");
}

struct TOutcome {
  std::optional<TAssessment> Assessment;
  std::optional<TSensitivity> Sensitivity;
  std::string Error;
};

int Run(const TOptions& options) {
  std::ifstream file;
  if (options.Input != "-") {
    file.open(options.Input, std::ios::binary);
    if (!file) throw TUsageError("cannot read " + options.Input);
  }
  std::istream& in = options.Input == "-" ? std::cin : file;
  const std::string source = options.Input == "-" ? "<stdin>" : options.Input;

  TCsvReader reader(in);
  TCsvRecord record;
  if (!reader.Next(record)) throw TUsageError(source + ": no header row");
  TColumns columns;
  try {
    columns = TColumns::FromHeader(record.Fields);
  } catch (const std::invalid_argument& e) {
    throw TUsageError(source + ":" + std::to_string(record.Line) + ": " + e.what());
  }

  bool anyFailed = false;
  const auto reportRow = [&](int line, const TRowError& e) {
    std::cerr << source << ":" << line << ": column " << e.Column << ": " << e.what() << "\n";
    anyFailed = true;
  };
  std::vector<TTaxon> taxa;
  try {
    while (reader.Next(record)) {
      if (record.Fields.size() == 1 && record.Fields[0].empty()) continue;  // a blank line
      try {
        taxa.push_back(ReadTaxon(record, columns, options.Runs));
      } catch (const TRowError& e) {
        reportRow(record.Line, e);
      }
    }
  } catch (const std::runtime_error& e) {
    throw TUsageError(source + ": " + e.what());
  }

  std::unique_ptr<QGuiApplication> application;  // fonts for the charts' texts
  std::vector<std::filesystem::path> chartPaths;
  std::vector<std::filesystem::path> curvePaths;
  if (!options.ChartDir.empty() || !options.CurvesDir.empty()) {
    static int argc = 1;
    static char name[] = "vanterra-batch";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's remarks about the desktop session are no business of a command-line tool.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
          if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(m));
        });
    application = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    chartPaths = PictureFolder(options.ChartDir, taxa);
    curvePaths = PictureFolder(options.CurvesDir, taxa);
  }

  std::vector<TOutcome> outcomes(taxa.size());
  {
    TProgress progress(taxa.size(), !options.Quiet && isatty(STDERR_FILENO));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t i = next++; i < taxa.size(); i = next++) {
        try {
          std::optional<TBitmap> chart;
          if (!chartPaths.empty()) chart.emplace();
          outcomes[i].Assessment =
              AssessTaxon(taxa[i], options.FromMonteCarlo, chart ? &*chart : nullptr, options.Draws);
          if (chart && !SavePicture(*chart, chartPaths[i]))
            outcomes[i].Error = "chart: cannot write " + chartPaths[i].string();
          if (!curvePaths.empty()) {
            TBitmap curves;
            curves.SetSize(CurveChartWidth, CurveChartHeight);
            DrawCurveChart(curves.Canvas(), CurveChartData(taxa[i], *outcomes[i].Assessment));
            if (!SavePicture(curves, curvePaths[i]))
              outcomes[i].Error = "curves: cannot write " + curvePaths[i].string();
          }
          if (!options.SensitivityFile.empty()) outcomes[i].Sensitivity = AssessSensitivity(taxa[i]);
        } catch (const TRowError& e) {
          outcomes[i].Error = "column " + e.Column + ": " + e.what();
        }
        progress.Advance();
      }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 1; j < std::min<std::size_t>(options.Jobs, taxa.size()); ++j) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
  }

  std::ostringstream table, records, sensitivity;
  table << AssessmentHeader() << "\n";
  sensitivity << SensitivityHeader() << "\n";
  const TRecordContext context{source, VANTERRA_VERSION, options.FromMonteCarlo};
  for (std::size_t i = 0; i < taxa.size(); ++i) {
    if (!outcomes[i].Error.empty()) {
      std::cerr << source << ":" << taxa[i].Line << ": " << outcomes[i].Error << "\n";
      anyFailed = true;
    }
    if (outcomes[i].Assessment) {
      table << AssessmentRow(taxa[i], *outcomes[i].Assessment) << "\n";
      if (!options.RecordFile.empty()) records << AssessmentRecord(taxa[i], *outcomes[i].Assessment, context) << "\n";
    }
    if (outcomes[i].Sensitivity) sensitivity << SensitivityRows(taxa[i], *outcomes[i].Sensitivity);
  }
  if (!options.RecordFile.empty()) WriteWholeFile(options.RecordFile, records.str());
  if (!options.SensitivityFile.empty()) WriteWholeFile(options.SensitivityFile, sensitivity.str());

  if (options.Output.empty()) {
    std::cout << table.str() << std::flush;
  } else {
    WriteWholeFile(options.Output, table.str());
  }
  return anyFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(ParseOptions(argc, argv));
  } catch (const TUsageError& e) {
    std::cerr << "vanterra-batch: " << e.what() << "\n(see vanterra-batch --help)\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "vanterra-batch: " << e.what() << "\n";
    return 2;
  }
}
