// One run of vanterra-batch (see BatchRun.h): the pictures named in the
// rows' order, a row's work (its assessment, pictures and report page), the
// outputs written row by row, and the run that drives the list through them.
// Needs the red-list layers (redlist/, assess/, report/), the list driver
// and the program's pictures and output files.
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
#include "driver/ListDriver.h"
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
      plan.Work += TaxonWork(item.Taxon);
    });
  } catch (const TRedListError&) {
  }
}

// What a taxon's work made.
struct TOutcome {
  std::optional<TAssessment> Assessment;
  std::optional<TSensitivity> Sensitivity;
  std::vector<std::string> PictureFailures;  // also among the assessment's warnings
  std::string PageFailure;                   // the report page's, also among them
  std::optional<TReportIndexEntry> ReportEntry;
};
using TOutcomeRow = TListRow<TOutcome>;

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

// One taxon: its assessment, its pictures and its report page. A picture
// that cannot be written is the row's warning, a page the run's failure;
// any other failure, the row's.
TOutcome AssessOne(const TTaxon& t, const TPicturePaths& paths, const TBatchOptions& options,
                   const TPictureWriter* pictures, const TRunContext& run, const std::function<void()>& afterEachRun) {
  TOutcome outcome;
  {
    const auto assess = [&](TRaster* chart) {
      outcome.Assessment = AssessTaxon(t, options.FromMonteCarlo, chart, options.Draws, afterEachRun, options.Attitude,
                                       options.ProtectionSuccess);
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
  }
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

  void Row(const TTaxon& taxon, const TOutcome& outcome) {
    if (outcome.Assessment) {
      Table(TableLine(AssessmentRow(taxon, *outcome.Assessment), FExcel));
      if (FRecord) Beside(FRecord, AssessmentRecord(taxon, *outcome.Assessment, FContext) + "\n");
    }
    if (outcome.Sensitivity && FSensitivity) Beside(FSensitivity, SensitivityRows(taxon, *outcome.Sensitivity));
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
  std::optional<TListDriver<TOutcome>> list;
  const auto finished = [&](TOutcomeRow& row) {
    if (!row.Result) {
      if (report) reportEntries.push_back(FailedIndexEntry(row.Line, row.Name, row.Failure));
      summary.Failed({row.Line, std::move(row.Failure)});
      return;
    }
    const TOutcome& outcome = *row.Result;
    outputs->Row(*row.Taxon, outcome);
    if (report) reportEntries.push_back(*outcome.ReportEntry);
    if (!outcome.PageFailure.empty()) summary.Unwritten({row.Line, outcome.PageFailure});
    for (const std::string& picture : outcome.PictureFailures) summary.Warned({row.Line, "warning: " + picture});
    summary.Assessed(outcome.Assessment->Listing.Category, outcome.Assessment->Category);
    const TProtectedAssessment& p = outcome.Assessment->Protection;
    summary.Protection(outcome.Assessment->Listing.Category, p.Listing.Category,
                       p.Fewest.Added ? std::to_string(p.Fewest.Total) : "");
  };
  ReadItems(input, source, readerOptions, encoding, plan.Repeated, [&](TRedListItem& item) {
    switch (item.Kind) {
      case TRedListItem::TKind::Header:
        if (list) return;
        names.emplace(options);
        outputs.emplace(options, source, version, item.AssessorColumns);
        list.emplace(
            options.Jobs, TListDriver<TOutcome>::TAssess{}, finished,
            [&](std::int64_t work) { progress.Advance(work); },
            [](const std::string& warning) { Say("vanterra-batch: warning: " + warning); });
        return;
      case TRedListItem::TKind::Warning:
        Say(item.Warning);
        return;
      case TRedListItem::TKind::Taxon:
        // Named here, in the rows' order, so that the names do not hang on which worker comes first.
        list->Take(item, [&, paths = names->Name(item.Taxon.Name)](const TTaxon& taxon,
                                                                   const std::function<void()>& afterEachRun) {
          return AssessOne(taxon, paths, options, pictures, run, afterEachRun);
        });
        return;
      default:
        if (list) list->Take(item);
        return;
    }
  });
  list->Finish();
  list.reset();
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
