// One run of vanterra-batch (see BatchRun.h): the pictures named in the
// rows' order, a row's work (its assessment, pictures and report page), the
// outputs written row by row, and the run that drives the list through them.
// Needs the red-list layers (redlist/, assess/, report/), the list driver
// and the program's pictures and output files.
#include "batch/BatchRun.h"

#include <unistd.h>

#include <algorithm>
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
#include "batch/ReportFolder.h"
#include "driver/ListDriver.h"
#include "platform/Raster.h"
#include "redlist/ListDefaults.h"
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
  std::string ReportShown;  // the page as named to the user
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

// Whether `path` is `folder` or lies below it, its links followed.
bool LiesIn(const std::string& path, const fs::path& folder) {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(fs::absolute(path), error);
  return !error && std::mismatch(folder.begin(), folder.end(), real.begin(), real.end()).first == folder.end();
}

bool SameFolder(const std::string& path, const fs::path& folder) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(fs::absolute(path), error);
  if (real.filename().empty()) real = real.parent_path();
  return !error && real == folder;
}

// Names every picture (and report page) in the rows' order as they are read,
// each row's chart, curves and page in that order, so that the names do not
// hang on which worker comes first. Pictures that go to the report's folder
// are written in its new one with the pages.
class TPictures {
 public:
  TPictures(const TBatchOptions& options, const TReportFolder* report) : FReport(report) {
    const auto folderOf = [&](const std::string& folder) {
      return report != nullptr && SameFolder(folder, report->Real()) ? report->Writing().string() : folder;
    };
    if (!options.ChartDir.empty()) FKinds.push_back({"chart", folderOf(options.ChartDir)});
    if (!options.CurvesDir.empty()) FKinds.push_back({"curves", folderOf(options.CurvesDir)});
    if (report != nullptr) FKinds.push_back({"report", report->Writing().string(), ".html"});
    if (FKinds.empty()) return;
    try {
      FNamer.emplace(FKinds);
    } catch (const std::runtime_error& e) {
      throw TUsageError(e.what());
    }
    if (report != nullptr) FNamer->Reserve("report", ReportIndex);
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
    if (paths.Report) paths.ReportShown = FReport->Shown(*paths.Report);
    return paths;
  }

 private:
  const TReportFolder* FReport;
  std::vector<TPictureKind> FKinds;
  std::optional<TPictureNamer> FNamer;
};

// The sets of Dirichlet draws a taxon's work takes: its bounds', and its
// sensitivity's where that is written or reported.
std::int64_t DrawReadings(const TTaxon& taxon, const TBatchOptions& options) {
  return 1 + (!options.SensitivityFile.empty() || !options.ReportDir.empty() ? SensitivityReadings(taxon) : 0);
}

// What a reading of the list before the run finds: the names it may hold
// twice, and the work the bar counts (the runs' and the draws'). Up to a
// fault in the list, which the run then says.
struct TListPlan {
  TRepeatedNames Repeated;
  std::int64_t Work = 0;
};

void PlanList(const TListInput& input, const std::string& source, const TBatchOptions& batch,
              const TRedListOptions& options, const TFoundEncoding& encoding, TListPlan& plan) {
  const TRepeatedNames none;
  try {
    ReadItems(input, source, options, encoding, none, [&](TRedListItem& item) {
      if (item.Kind != TRedListItem::TKind::Taxon) return;
      plan.Repeated.Add(item.Taxon.Name);
      plan.Work += TaxonWork(item.Taxon) + DrawsWork(batch.Draws, DrawReadings(item.Taxon, batch));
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
    outcome.Assessment->Warnings.push_back({e.what(), std::string("図を書けなかった：") + e.what()});
  }
}

// Tells the bar of a taxon's draws as each set is done, and at the end of
// those a failure left undone, as the runs' are.
class TDrawsProgress {
 public:
  TDrawsProgress(const TTaxon& taxon, const TBatchOptions& options, TProgressBar& bar)
      : FDraws(options.Draws), FLeft(DrawsWork(options.Draws, DrawReadings(taxon, options))), FBar(bar) {}
  ~TDrawsProgress() { FBar.Advance(FLeft); }
  TDrawsProgress(const TDrawsProgress&) = delete;
  TDrawsProgress& operator=(const TDrawsProgress&) = delete;

  void Done(std::int64_t readings) {
    const std::int64_t work = std::min(FLeft, DrawsWork(FDraws, readings));
    FBar.Advance(work);
    FLeft -= work;
  }

 private:
  std::int32_t FDraws;
  std::int64_t FLeft;
  TProgressBar& FBar;
};

// One taxon: its assessment, its pictures and its report page. A picture
// that cannot be written is the row's warning, a page the run's failure;
// any other failure, the row's.
TOutcome AssessOne(const TTaxon& t, const TPicturePaths& paths, const TBatchOptions& options,
                   const TPictureWriter* pictures, const TRunContext& run, const std::function<void()>& afterEachRun,
                   TProgressBar& bar) {
  TOutcome outcome;
  TDrawsProgress draws(t, options, bar);
  {
    const auto assess = [&](TRaster* chart) {
      outcome.Assessment = AssessTaxon(t, options.FromMonteCarlo, chart, options.Draws, afterEachRun, options.Attitude,
                                       options.ProtectionSuccess);
      draws.Done(1);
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
    if (!options.SensitivityFile.empty() || paths.Report) {
      outcome.Sensitivity = AssessSensitivity(t, options.Draws, options.Attitude);
      draws.Done(SensitivityReadings(t));
    }
    if (paths.Report) {
      bool written = false;
      WritePicture(
          [&] {
            WriteFileWhole(*paths.Report, TaxonReportPage(t, *outcome.Assessment, &*outcome.Sensitivity, run.Report),
                           "the report " + paths.ReportShown);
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
// report's index among them, and each output one that can be written, none
// in the report's folder (which is replaced whole), nor a picture's folder
// below it: found before a run of hours, not after it. The report's pages
// and the pictures keep clear of these files (TPictures).
void CheckFiles(const TBatchOptions& options, const TReportFolder* report) {
  std::vector<TNamedFile> files = NamedFiles(options);
  const std::size_t outputs = files.size();
  if (report != nullptr)
    files.push_back({"--report's index", (fs::path(options.ReportDir) / ReportIndexFile).string()});
  if (const std::string clash = FileClash(files); !clash.empty()) throw TUsageError(clash);
  if (report != nullptr) {
    for (std::size_t i = 1; i < outputs; ++i)
      if (files[i].Path != "-" && LiesIn(files[i].Path, report->Real()))
        throw TUsageError(files[i].Option + " names " + files[i].Path + ", in the folder of --report, which the " +
                          "report replaces whole: name a file outside " + options.ReportDir);
    for (const auto& [option, folder] : {std::pair{"--chart", options.ChartDir}, {"--curves", options.CurvesDir}})
      if (!folder.empty() && LiesIn(folder, report->Real()) && !SameFolder(folder, report->Real()))
        throw TUsageError(std::string(option) + " names " + folder + ", below the folder of --report, which the " +
                          "report replaces whole: name that folder itself or one outside it");
  }
  try {
    for (std::size_t i = 1; i < outputs; ++i) CheckWritable(files[i].Path);
  } catch (const std::runtime_error& e) {
    throw TUsageError(e.what());
  }
}

}  // namespace

int RunBatch(const TBatchOptions& options, const TPictureWriter* pictures, const std::string& version) {
  std::optional<TReportFolder> reportFolder;
  try {
    if (!options.ReportDir.empty()) reportFolder.emplace(options.ReportDir);
  } catch (const std::runtime_error& e) {
    throw TUsageError(e.what());
  }
  const TReportFolder* report = reportFolder ? &*reportFolder : nullptr;
  CheckFiles(options, report);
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
  PlanList(input, source, options, readerOptions, encoding, plan);
  TProgressBar progress(plan.Work, !options.Quiet && isatty(STDERR_FILENO));

  // Each failure is said as it comes, in line order, and counted: a list of
  // a million bad rows is not held to its end; the index lists the first
  // MessagesShown and counts the rest.
  TListSummary summary;
  // A line on standard error, where names and cells of the list cannot reach
  // the terminal as commands.
  const auto say = [&](const std::string& line) { progress.Say(ControlsEscaped(line)); };
  const auto sayRow = [&](int line, const std::string& what) { say(RowFailureText(source, {line, what})); };
  std::vector<TReportIndexEntry>
      reportEntries;  // every row assessed and the first failed, as the report's list has them
  std::size_t failuresListed = 0;
  TReportContext indexContext = run.Report;
  // Made once the header is read: a file that is no red list makes no folder
  // and touches no output.
  std::optional<TPictures> names;
  std::optional<TOutputs> outputs;
  std::optional<TListDriver<TOutcome>> list;
  const auto finished = [&](TOutcomeRow& row) {
    if (!row.Result) {
      if (report != nullptr && failuresListed++ < MessagesShown) {
        reportEntries.push_back(FailedIndexEntry(row.Line, row.Name, row.Failure));
      } else if (report != nullptr) {
        ++indexContext.FailuresLeftOut;
      }
      sayRow(row.Line, row.Failure);
      summary.FailedSaid();
      return;
    }
    const TOutcome& outcome = *row.Result;
    outputs->Row(*row.Taxon, outcome);
    if (report != nullptr) reportEntries.push_back(*outcome.ReportEntry);
    for (const std::string& picture : outcome.PictureFailures) sayRow(row.Line, "warning: " + picture);
    if (!outcome.PageFailure.empty()) {
      sayRow(row.Line, outcome.PageFailure);
      summary.UnwrittenSaid();
    }
    summary.Assessed(outcome.Assessment->Listing.Category, outcome.Assessment->Category);
    const TProtectedAssessment& p = outcome.Assessment->Protection;
    summary.Protection(outcome.Assessment->Listing.Category, p.Listing.Category,
                       p.Fewest.Added ? std::to_string(p.Fewest.Total) : "");
  };
  ReadItems(input, source, readerOptions, encoding, plan.Repeated, [&](TRedListItem& item) {
    switch (item.Kind) {
      case TRedListItem::TKind::Header:
        if (list) return;
        if (report != nullptr) {
          try {
            reportFolder->Begin();
          } catch (const std::runtime_error& e) {
            throw TUsageError(e.what());
          }
        }
        names.emplace(options, report);
        outputs.emplace(options, source, version, item.AssessorColumns);
        list.emplace(
            options.Jobs, TListDriver<TOutcome>::TAssess{}, finished,
            [&](std::int64_t work) { progress.Advance(work); },
            [&](const std::string& warning) { say("vanterra-batch: warning: " + warning); });
        return;
      case TRedListItem::TKind::Warning:
        say(item.Warning);
        return;
      case TRedListItem::TKind::Taxon:
        // Named here, in the rows' order, so that the names do not hang on which worker comes first.
        list->Take(item, [&, paths = names->Name(item.Taxon.Name)](const TTaxon& taxon,
                                                                   const std::function<void()>& afterEachRun) {
          return AssessOne(taxon, paths, options, pictures, run, afterEachRun, progress);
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
  if (report != nullptr) {
    // Without its index the new report is not put in place: the old one stays.
    try {
      WriteFileWhole(reportFolder->Writing() / ReportIndexFile, ReportIndexPage(std::move(reportEntries), indexContext),
                     "the report " + reportFolder->Shown(ReportIndexFile));
      if (const std::string kept = reportFolder->Commit(); !kept.empty()) say("vanterra-batch: warning: " + kept);
    } catch (const std::runtime_error& e) {
      summary.Unwritten({0, std::string(e.what()) + "; " + options.ReportDir + " is left as it was"});
    }
  }

  for (const std::string& line : summary.FailureLines(source)) say(line);
  if (!options.Quiet) say(summary.CountsText());
  return summary.AnyFailed() ? 1 : 0;
}
