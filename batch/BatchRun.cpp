// One run of vanterra-batch (see BatchRun.h): the pictures named in the
// rows' order, a row's work, the outputs written row by row, and the loop
// that reads the list and joins them. Needs the red-list layers (redlist/,
// assess/, report/) and the program's worker pool, pictures and output files.
#include "batch/BatchRun.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "assess/Sensitivity.h"
#include "batch/ListInput.h"
#include "batch/OutputFile.h"
#include "batch/PictureNames.h"
#include "batch/ProgressBar.h"
#include "driver/WorkerPool.h"
#include "platform/Raster.h"
#include "redlist/RedListReader.h"
#include "redlist/ShownText.h"
#include "report/AssessmentTable.h"
#include "report/CurveChart.h"
#include "report/ListSummary.h"
#include "report/Record.h"
#include "report/Report.h"
#include "report/Sha256.h"

namespace {

namespace fs = std::filesystem;

// How many rows may wait per worker, done or not, for the oldest to be written.
constexpr std::size_t RowsPerWorker = 4;

// Where a taxon's pictures go: none where not asked for.
struct TPicturePaths {
  std::optional<fs::path> Chart;
  std::optional<fs::path> Curves;
  std::optional<fs::path> Report;
};

// The report's list, beside its taxa's pages.
constexpr const char* ReportIndex = "index";
constexpr const char* ReportIndexFile = "index.html";

// The input and the output files the options name, each by its option.
std::vector<TNamedFile> NamedFiles(const TBatchOptions& options) {
  std::vector<TNamedFile> files{{"FILE", options.Input}};
  if (options.Output) files.push_back({"-o", *options.Output});
  if (!options.RecordFile.empty()) files.push_back({"--record", options.RecordFile});
  if (!options.SensitivityFile.empty()) files.push_back({"--sensitivity", options.SensitivityFile});
  return files;
}

// Names every picture (and report page) in the rows' order as they are read,
// each row's chart, curves and page in that order, so that the names do not
// hang on which worker comes first.
class TPictures {
 public:
  explicit TPictures(const TBatchOptions& options) {
    if (!options.ChartDir.empty()) FKinds.push_back({"chart", options.ChartDir});
    if (!options.CurvesDir.empty()) FKinds.push_back({"curves", options.CurvesDir});
    if (!options.ReportDir.empty()) FKinds.push_back({"report", options.ReportDir, ".html"});
    if (FKinds.empty()) return;
    try {
      FNamer.emplace(FKinds);
    } catch (const std::runtime_error& e) {
      throw TUsageError(e.what());
    }
    if (!options.ReportDir.empty()) FNamer->Reserve("report", ReportIndex);
    // A picture never takes the place of the list or of another output.
    for (const TNamedFile& file : NamedFiles(options))
      if (file.Path != "-") FNamer->ReserveFile(file.Path);
  }

  TPicturePaths Name(const std::string& taxon) {
    TPicturePaths paths;
    for (const TPictureKind& kind : FKinds)
      (kind.Kind == "chart"    ? paths.Chart
       : kind.Kind == "curves" ? paths.Curves
                               : paths.Report) = FNamer->Name(kind.Kind, taxon);
    return paths;
  }

 private:
  std::vector<TPictureKind> FKinds;
  std::optional<TPictureNamer> FNamer;
};

// A line on standard error, where names and cells of the list cannot reach
// the terminal as commands.
void Say(const std::string& line) { std::cerr << ControlsEscaped(line) << "\n"; }

std::int64_t PlannedMeshSteps(const TTaxon& taxon) { return taxon.MeshCount() * Periods; }

// What a reading of the list before the run finds: the names it may hold
// twice, and the work the bar counts. Up to a fault in the list, which the
// run then says.
struct TListPlan {
  TRepeatedNames Repeated;
  std::int64_t Work = 0;
};

void PlanList(const TListInput& input, const std::string& source, const TRedListOptions& options,
              const TFoundEncoding& encoding, TListPlan& plan) {
  const TRepeatedNames none;
  try {
    ReadItems(input, source, options, encoding, none, [&](TRedListItem& item) {
      if (item.Kind != TRedListItem::TKind::Taxon) return;
      plan.Repeated.Add(item.Taxon.Name);
      plan.Work += PlannedMeshSteps(item.Taxon) * item.Taxon.Runs;
    });
  } catch (const TRedListError&) {
  }
}

struct TOutcome {
  TTaxon Taxon;
  std::optional<TAssessment> Assessment;
  std::optional<TSensitivity> Sensitivity;
  std::string Error;
  std::vector<std::string> PictureFailures;  // also among the assessment's warnings
  std::string PageFailure;                   // the report page's, also among them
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
TOutcome AssessOne(TTaxon taxon, const TPicturePaths& paths, const TBatchOptions& options,
                   const TPictureWriter* pictures, const TRunContext& run, TProgressBar& progress) {
  TOutcome outcome;
  outcome.Taxon = std::move(taxon);
  const TTaxon& t = outcome.Taxon;
  std::int64_t advanced = 0;
  outcome.Error = RowFailureOf([&] {
    const std::int64_t perRun = PlannedMeshSteps(t);
    const auto assess = [&](TRaster* chart) {
      outcome.Assessment = AssessTaxon(
          t, options.FromMonteCarlo, chart, options.Draws,
          [&] {
            progress.Advance(perRun);
            advanced += perRun;
          },
          options.Attitude, options.ProtectionSuccess);
    };
    if (paths.Chart) {
      WritePicture(
          [&] {
            pictures->Write(*paths.Chart, "chart", [&](TRaster& chart) {
              assess(&chart);
              DrawChartTitle(chart.Canvas(), PictureTitle(t, *outcome.Assessment, run.Made));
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
              DrawCurveChart(curves.Canvas(),
                             CurveChartData(t, *outcome.Assessment, PictureTitle(t, *outcome.Assessment, run.Made)));
            });
          },
          outcome);
    if (!options.SensitivityFile.empty() || paths.Report)
      outcome.Sensitivity = AssessSensitivity(t, options.Draws, options.Attitude);
    if (paths.Report) {
      bool written = false;
      WritePicture(
          [&] {
            WriteFileWhole(*paths.Report, TaxonReportPage(t, *outcome.Assessment, &*outcome.Sensitivity, run.Report),
                           "the report " + paths.Report->string());
            written = true;
          },
          outcome);
      // A page that could not be written is not linked to, and fails the run.
      if (!written) {
        outcome.PageFailure = outcome.PictureFailures.back();
        outcome.PictureFailures.pop_back();
      }
      outcome.ReportEntry =
          ReportIndexEntry(t, *outcome.Assessment, written ? UrlEscaped(paths.Report->filename().string()) : "");
    }
  });
  if (!outcome.Error.empty()) {
    outcome.Assessment.reset();
    outcome.Sensitivity.reset();
  }
  progress.Advance(PlannedMeshSteps(t) * t.Runs - advanced);
  return outcome;
}

// The table (on standard output or in -o's file), the record and the
// sensitivity, each written row by row as the rows are done, in their order.
// The table is finished first: a record that no longer fits on the disk
// leaves it whole, and says so once the table is.
class TOutputs {
 public:
  TOutputs(const TBatchOptions& options, const std::string& source, const std::string& version,
           const std::vector<std::string>& assessorColumns)
      : FExcel(options.Excel), FContext{source, version, options.FromMonteCarlo} {
    if (options.Output) FTable.emplace(*options.Output);
    if (!options.RecordFile.empty()) FRecord.emplace(options.RecordFile);
    if (!options.SensitivityFile.empty()) FSensitivity.emplace(options.SensitivityFile);
    Table(TableStart(FExcel) + TableLine(AssessmentHeader(assessorColumns), FExcel));
    if (FSensitivity) Beside(FSensitivity, SensitivityHeader() + "\n");
  }

  void Row(const TOutcome& outcome) {
    if (outcome.Assessment) {
      Table(TableLine(AssessmentRow(outcome.Taxon, *outcome.Assessment), FExcel));
      if (FRecord) Beside(FRecord, AssessmentRecord(outcome.Taxon, *outcome.Assessment, FContext) + "\n");
    }
    if (outcome.Sensitivity && FSensitivity) Beside(FSensitivity, SensitivityRows(outcome.Taxon, *outcome.Sensitivity));
  }

  void Finish() {
    if (FTable) {
      FTable->Finish();
    } else if (!(std::cout << std::flush)) {
      NoteStandardOutputFailure();
      throw std::runtime_error("cannot write the table to standard output: " + FStandardOutputFailure);
    }
    if (FRecord) FRecord->Finish();
    if (FSensitivity) FSensitivity->Finish();
    if (!FBesideFailure.empty()) throw std::runtime_error(FBesideFailure);
  }

 private:
  void Table(const std::string& bytes) {
    if (FTable) {
      FTable->Write(bytes);
    } else if (!(std::cout << bytes)) {
      NoteStandardOutputFailure();
    }
  }

  // Why the first write that failed did, while errno still says it.
  void NoteStandardOutputFailure() {
    if (FStandardOutputFailure.empty()) FStandardOutputFailure = errno != 0 ? std::strerror(errno) : "unknown fault";
  }

  // A file beside the table that cannot be written is dropped, and its
  // failure said after the table is finished.
  void Beside(std::optional<TOutputFile>& file, const std::string& bytes) {
    try {
      file->Write(bytes);
    } catch (const std::runtime_error& e) {
      if (FBesideFailure.empty()) FBesideFailure = e.what();
      file.reset();
    }
  }

  bool FExcel;
  TRecordContext FContext;
  std::optional<TOutputFile> FTable;  // none for standard output
  std::optional<TOutputFile> FRecord;
  std::optional<TOutputFile> FSensitivity;
  std::string FBesideFailure;
  std::string FStandardOutputFailure;
};

// The input and every output file distinct, however they are named, the
// report's index among them, and each output one that can be written (the
// index where its folder is there already): found before a run of hours,
// not after it. The report's pages keep clear of these files (TPictures).
void CheckFiles(const TBatchOptions& options) {
  std::vector<TNamedFile> files = NamedFiles(options);
  const std::size_t outputs = files.size();
  if (!options.ReportDir.empty())
    files.push_back({"--report's index", (fs::path(options.ReportDir) / ReportIndexFile).string()});
  if (const std::string clash = FileClash(files); !clash.empty()) throw TUsageError(clash);
  try {
    for (std::size_t i = 1; i < outputs; ++i) CheckWritable(files[i].Path);
    if (!options.ReportDir.empty() && fs::is_directory(options.ReportDir)) CheckWritable(files.back().Path);
  } catch (const std::runtime_error& e) {
    throw TUsageError(e.what());
  }
}

}  // namespace

int RunBatch(const TBatchOptions& options, const TPictureWriter* pictures, const std::string& version) {
  CheckFiles(options);
  const std::string source = options.Input == "-" ? "<stdin>" : options.Input;
  const TListInput input(options.Input, source);
  const TRedListOptions readerOptions{options.Encoding, options.Delimiter, options.Runs, options.GenerationColumn};
  const TFoundEncoding encoding = InputEncoding(input, readerOptions);
  TSha256 digest;
  if (!options.ReportDir.empty()) input.Read([&](std::string_view bytes) { digest.Add(bytes); });
  const std::string date = ReportDate();
  const TRunContext run{{"vanterra-batch", version, options.CommandLine, source,
                         options.ReportDir.empty() ? "" : digest.Hex(), date, options.FromMonteCarlo},
                        "vanterra-batch " + version + " · " + date};
  TListPlan plan;
  PlanList(input, source, readerOptions, encoding, plan);
  TProgressBar progress(plan.Work, !options.Quiet && isatty(STDERR_FILENO));

  TListSummary summary;
  std::vector<TReportIndexEntry> reportEntries;  // every row, as the report's list has it
  const bool report = !options.ReportDir.empty();
  // Made once the header is read: a file that is no red list makes no folder
  // and touches no output.
  std::optional<TPictures> names;
  std::optional<TOutputs> outputs;
  std::optional<TOrderedWorkers<TOutcome>> workers;
  const auto start = [&](const std::vector<std::string>& assessorColumns) {
    if (outputs) return;
    names.emplace(options);
    outputs.emplace(options, source, version, assessorColumns);
    workers.emplace(options.Jobs, RowsPerWorker,
                    [](const std::string& warning) { Say("vanterra-batch: warning: " + warning); });
  };
  const auto finished = [&](const TOutcome& outcome) {
    outputs->Row(outcome);
    if (report)
      reportEntries.push_back(outcome.ReportEntry
                                  ? *outcome.ReportEntry
                                  : FailedIndexEntry(outcome.Taxon.Line, outcome.Taxon.Name, outcome.Error));
    if (!outcome.PageFailure.empty()) summary.Unwritten({outcome.Taxon.Line, outcome.PageFailure});
    for (const std::string& picture : outcome.PictureFailures)
      summary.Warned({outcome.Taxon.Line, "warning: " + picture});
    if (outcome.Assessment) {
      summary.Assessed(outcome.Assessment->Listing.Category, outcome.Assessment->Category);
      const TProtectedAssessment& p = outcome.Assessment->Protection;
      summary.Protection(outcome.Assessment->Listing.Category, p.Listing.Category,
                         p.Fewest.Added ? std::to_string(p.Fewest.Total) : "");
    } else {
      summary.Failed({outcome.Taxon.Line, outcome.Error});
    }
  };
  // Writes the rows done, from the oldest on; first waits for the oldest where asked.
  const auto write = [&](bool wait) {
    for (std::optional<TOutcome> outcome = workers->Take(wait); outcome; outcome = workers->Take(false))
      finished(*outcome);
  };
  ReadItems(input, source, readerOptions, encoding, plan.Repeated, [&](TRedListItem& item) {
    switch (item.Kind) {
      case TRedListItem::TKind::Header:
        start(item.AssessorColumns);
        break;
      case TRedListItem::TKind::Warning:
        Say(item.Warning);
        break;
      case TRedListItem::TKind::Failure:
        if (report) reportEntries.push_back(FailedIndexEntry(item.Failure.Line, item.FailedTaxon, item.Failure.What));
        summary.Failed(std::move(item.Failure));
        break;
      case TRedListItem::TKind::Taxon: {
        if (workers->Full()) write(true);
        TPicturePaths paths = names->Name(item.Taxon.Name);
        workers->Give([&options, pictures, &run, &progress, taxon = std::move(item.Taxon), paths = std::move(paths)] {
          return AssessOne(taxon, paths, options, pictures, run, progress);
        });
        write(false);
        break;
      }
      case TRedListItem::TKind::End:
      case TRedListItem::TKind::More:
        break;
    }
  });
  while (!workers->Empty()) write(true);
  workers.reset();
  outputs->Finish();
  if (report) {
    const fs::path index = fs::path(options.ReportDir) / ReportIndexFile;
    try {
      WriteFileWhole(index, ReportIndexPage(std::move(reportEntries), run.Report), "the report " + index.string());
    } catch (const std::runtime_error& e) {
      summary.Unwritten({0, e.what()});
    }
  }

  for (const std::string& line : summary.FailureLines(source)) Say(line);
  if (!options.Quiet) Say(summary.CountsText());
  return summary.AnyFailed() ? 1 : 0;
}
