#include "batch/BatchRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "batch/AssessmentTable.h"
#include "batch/BatchSummary.h"
#include "batch/CurveChart.h"
#include "batch/OutputFile.h"
#include "batch/PictureNames.h"
#include "batch/ProgressBar.h"
#include "batch/Record.h"
#include "batch/RedListReader.h"
#include "batch/Report.h"
#include "batch/Sensitivity.h"
#include "batch/Sha256.h"
#include "batch/WorkerPool.h"
#include "platform/Raster.h"

namespace {

namespace fs = std::filesystem;

// Every byte of the file, or a usage error saying why it cannot be read.
std::string ReadBytes(const std::string& input, const std::string& source) {
  const int fd = input == "-" ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
  const auto failure = [&] { return TUsageError("cannot read " + source + ": " + std::strerror(errno)); };
  if (fd < 0) throw failure();
  const auto closing = [fd] {
    if (fd != STDIN_FILENO) close(fd);
  };
  struct stat file {};
  if (fstat(fd, &file) == 0 && S_ISDIR(file.st_mode)) {
    closing();
    throw TUsageError(source + " is a folder, not a CSV file");
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const TUsageError error = failure();
      closing();
      throw error;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  closing();
  return bytes;
}

// Where a taxon's pictures go: none where not asked for.
struct TPicturePaths {
  std::optional<fs::path> Chart;
  std::optional<fs::path> Curves;
  std::optional<fs::path> Report;
};

// The report's list, beside its taxa's pages.
constexpr const char* ReportIndex = "index";

// Every picture named before any is made, in the taxa's order, so that the
// names do not hang on which worker comes first.
std::vector<TPicturePaths> NamePictures(const TBatchOptions& options, const std::vector<TTaxon>& taxa) {
  std::vector<TPicturePaths> paths(taxa.size());
  if (options.ChartDir.empty() && options.CurvesDir.empty() && options.ReportDir.empty()) return paths;
  std::vector<TPictureKind> kinds;
  if (!options.ChartDir.empty()) kinds.push_back({"chart", options.ChartDir});
  if (!options.CurvesDir.empty()) kinds.push_back({"curves", options.CurvesDir});
  if (!options.ReportDir.empty()) kinds.push_back({"report", options.ReportDir, ".html"});
  std::optional<TPictureNamer> namer;
  try {
    namer.emplace(kinds);
  } catch (const std::runtime_error& e) {
    throw TUsageError(e.what());
  }
  if (!options.ChartDir.empty())
    for (std::size_t i = 0; i < taxa.size(); ++i) paths[i].Chart = namer->Name("chart", taxa[i].Name);
  if (!options.CurvesDir.empty())
    for (std::size_t i = 0; i < taxa.size(); ++i) paths[i].Curves = namer->Name("curves", taxa[i].Name);
  if (!options.ReportDir.empty()) {
    namer->Reserve("report", ReportIndex);
    for (std::size_t i = 0; i < taxa.size(); ++i) paths[i].Report = namer->Name("report", taxa[i].Name);
  }
  return paths;
}

std::int64_t PlannedMeshSteps(const TTaxon& taxon) { return taxon.MeshCount() * Periods; }

struct TOutcome {
  std::optional<TAssessment> Assessment;
  std::optional<TSensitivity> Sensitivity;
  std::string Error;
  std::vector<std::string> PictureFailures;  // also among the assessment's warnings
  std::optional<TReportIndexEntry> ReportEntry;
};

// What the pictures and the report say of the run: the program, the file and the date.
struct TRunContext {
  TReportContext Report;
  std::string Made;  // the pictures' title line after the taxon and its category
};

// A picture that cannot be written (a full disk, a folder of its name) is a
// warning: the row keeps its figures.
void WritePicture(const std::function<void()>& write, TOutcome& outcome) {
  try {
    write();
  } catch (const TRowError&) {
    throw;
  } catch (const std::runtime_error& e) {
    if (!outcome.Assessment) throw;
    outcome.PictureFailures.emplace_back(e.what());
    outcome.Assessment->Warnings.emplace_back(e.what());
  }
}

// One taxon, every failure of it caught and said, so the other rows go on.
TOutcome AssessOne(const TTaxon& taxon, const TPicturePaths& paths, const TBatchOptions& options,
                   const TPictureWriter* pictures, const TRunContext& run, TProgressBar& progress) {
  TOutcome outcome;
  std::int64_t advanced = 0;
  outcome.Error = RowFailureOf([&] {
    const std::int64_t perRun = PlannedMeshSteps(taxon);
    const auto assess = [&](TRaster* chart) {
      outcome.Assessment = AssessTaxon(
          taxon, options.FromMonteCarlo, chart, options.Draws,
          [&] {
            progress.Advance(perRun);
            advanced += perRun;
          },
          options.Attitude);
    };
    if (paths.Chart) {
      WritePicture(
          [&] {
            pictures->Write(*paths.Chart, "chart", [&](TRaster& chart) {
              assess(&chart);
              DrawChartTitle(chart.Canvas(), PictureTitle(taxon, *outcome.Assessment, run.Made));
            });
          },
          outcome);
    } else {
      assess(nullptr);
    }
    if (paths.Curves)
      WritePicture(
          [&] {
            pictures->Write(*paths.Curves, "curves", [&](TRaster& curves) {
              curves.SetSize(CurveChartWidth, CurveChartHeight);
              DrawCurveChart(curves.Canvas(), CurveChartData(taxon, *outcome.Assessment,
                                                             PictureTitle(taxon, *outcome.Assessment, run.Made)));
            });
          },
          outcome);
    if (!options.SensitivityFile.empty() || paths.Report) outcome.Sensitivity = AssessSensitivity(taxon);
    if (paths.Report) {
      bool written = false;
      WritePicture(
          [&] {
            WriteFileWhole(*paths.Report,
                           TaxonReportPage(taxon, *outcome.Assessment, &*outcome.Sensitivity, run.Report),
                           "the report " + paths.Report->string());
            written = true;
          },
          outcome);
      // A page that could not be written is not linked to.
      outcome.ReportEntry =
          ReportIndexEntry(taxon, *outcome.Assessment, written ? UrlEscaped(paths.Report->filename().string()) : "");
    }
  });
  if (!outcome.Error.empty()) {
    outcome.Assessment.reset();
    outcome.Sensitivity.reset();
  }
  progress.Advance(PlannedMeshSteps(taxon) * taxon.Runs - advanced);
  return outcome;
}

std::vector<TOutcome> AssessAll(const std::vector<TTaxon>& taxa, const std::vector<TPicturePaths>& paths,
                                const TBatchOptions& options, const TPictureWriter* pictures, const TRunContext& run) {
  std::int64_t total = 0;
  for (const TTaxon& taxon : taxa) total += PlannedMeshSteps(taxon) * taxon.Runs;
  std::vector<TOutcome> outcomes(taxa.size());
  TProgressBar progress(total, !options.Quiet && isatty(STDERR_FILENO));
  ForEachOnWorkers(
      taxa.size(), options.Jobs,
      [&](std::size_t i) { outcomes[i] = AssessOne(taxa[i], paths[i], options, pictures, run, progress); },
      [](const std::string& warning) { std::cerr << "vanterra-batch: warning: " << warning << "\n"; });
  return outcomes;
}

std::string Table(const std::vector<TTaxon>& taxa, const std::vector<TOutcome>& outcomes, bool excel) {
  std::string table = TableStart(excel) + TableLine(AssessmentHeader(), excel);
  for (std::size_t i = 0; i < taxa.size(); ++i)
    if (outcomes[i].Assessment) table += TableLine(AssessmentRow(taxa[i], *outcomes[i].Assessment), excel);
  return table;
}

void WriteTable(const std::string& table, const TBatchOptions& options) {
  if (!options.Output) {
    std::cout << table << std::flush;
    if (!std::cout) throw std::runtime_error("cannot write the table to standard output");
    return;
  }
  WriteOutputFile(*options.Output, table);
}

void WriteRecordAndSensitivity(const std::string& source, const std::vector<TTaxon>& taxa,
                               const std::vector<TOutcome>& outcomes, const TBatchOptions& options,
                               const std::string& version) {
  std::string records;
  std::string sensitivity = SensitivityHeader() + "\n";
  const TRecordContext context{source, version, options.FromMonteCarlo};
  for (std::size_t i = 0; i < taxa.size(); ++i) {
    if (outcomes[i].Assessment && !options.RecordFile.empty())
      records += AssessmentRecord(taxa[i], *outcomes[i].Assessment, context) + "\n";
    if (outcomes[i].Sensitivity) sensitivity += SensitivityRows(taxa[i], *outcomes[i].Sensitivity);
  }
  if (!options.RecordFile.empty()) WriteOutputFile(options.RecordFile, records);
  if (!options.SensitivityFile.empty()) WriteOutputFile(options.SensitivityFile, sensitivity);
}

// The report's list: every row, assessed or failed, in line order.
void WriteReportIndex(const TRedList& list, const std::vector<TOutcome>& outcomes, const fs::path& folder,
                      const TReportContext& context) {
  std::vector<TReportIndexEntry> entries;
  for (const TRowFailure& failure : list.Failures) entries.push_back(FailedIndexEntry(failure.Line, "", failure.What));
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    entries.push_back(outcomes[i].ReportEntry
                          ? *outcomes[i].ReportEntry
                          : FailedIndexEntry(list.Taxa[i].Line, list.Taxa[i].Name, outcomes[i].Error));
  const fs::path index = folder / (std::string(ReportIndex) + ".html");
  WriteFileWhole(index, ReportIndexPage(std::move(entries), context), "the report " + index.string());
}

// The input and every output file distinct, however they are named, and each
// output one that can be written: found before a run of hours, not after it.
void CheckFiles(const TBatchOptions& options) {
  std::vector<TNamedFile> files{{"FILE", options.Input}};
  if (options.Output) files.push_back({"-o", *options.Output});
  if (!options.RecordFile.empty()) files.push_back({"--record", options.RecordFile});
  if (!options.SensitivityFile.empty()) files.push_back({"--sensitivity", options.SensitivityFile});
  if (const std::string clash = FileClash(files); !clash.empty()) throw TUsageError(clash);
  try {
    for (std::size_t i = 1; i < files.size(); ++i) CheckWritable(files[i].Path);
  } catch (const std::runtime_error& e) {
    throw TUsageError(e.what());
  }
}

}  // namespace

int RunBatch(const TBatchOptions& options, const TPictureWriter* pictures, const std::string& version) {
  CheckFiles(options);
  const std::string source = options.Input == "-" ? "<stdin>" : options.Input;
  const std::string bytes = ReadBytes(options.Input, source);
  const std::string date = ReportDate();
  const TRunContext run{{"vanterra-batch", version, options.CommandLine, source,
                         options.ReportDir.empty() ? "" : Sha256Hex(bytes), date, options.FromMonteCarlo},
                        "vanterra-batch " + version + " · " + date};
  const TRedList list = ReadRedList(bytes, source, TRedListOptions{options.Encoding, options.Delimiter, options.Runs},
                                    [](const std::string& warning) { std::cerr << warning << "\n"; });
  const std::vector<TPicturePaths> paths = NamePictures(options, list.Taxa);
  const std::vector<TOutcome> outcomes = AssessAll(list.Taxa, paths, options, pictures, run);
  // The table first: a record that no longer fits on the disk leaves it whole.
  WriteTable(Table(list.Taxa, outcomes, options.Excel), options);
  WriteRecordAndSensitivity(source, list.Taxa, outcomes, options, version);
  if (!options.ReportDir.empty()) WriteReportIndex(list, outcomes, options.ReportDir, run.Report);

  TBatchSummary summary;
  for (const TRowFailure& failure : list.Failures) summary.Failed(failure);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    for (const std::string& picture : outcomes[i].PictureFailures)
      summary.Warned({list.Taxa[i].Line, "warning: " + picture});
    if (outcomes[i].Assessment) {
      summary.Assessed(outcomes[i].Assessment->Category);
    } else {
      summary.Failed({list.Taxa[i].Line, outcomes[i].Error});
    }
  }
  for (const std::string& line : summary.FailureLines(source)) std::cerr << line << "\n";
  if (!options.Quiet) std::cerr << summary.CountsText() << "\n";
  return summary.AnyFailed() ? 1 : 0;
}
