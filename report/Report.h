#pragma once
// An assessor's report, as HTML: one page per taxon that can be filed with an
// assessment, and an index of a whole red list. Each is one self-contained
// document (its CSS and its pictures inline, as SVG drawn by the project's
// chart code on TSvgCanvas, nothing from the network, no script needed to read
// it) laid out to print on A4. Standard library only: vanterra-batch, the
// window and the page (in WebAssembly) make the same report from the same
// figures, and every number it shows of the table's is the table's cell
// (AssessmentTable.h), marked data-csv="<column>".
//
// A taxon's page: the survey as read; the model and its assumptions; the
// extinction curve with its 95 % band and criterion E's marks (CurveChart.h);
// the expected plants with the A3 and C1 horizons; the criteria, each with
// its quantity, thresholds, whether met and its range; the listing; a
// justification in Japanese and in English; the sensitivity as a tornado
// chart (TornadoChart.h); the warnings; and what reproduces it.
//
// How to call it:
//
//   TReportContext context{"vanterra-batch", version, commandLine, "list.csv", Sha256Hex(fileBytes), ReportDate()};
//   const TReportedTaxon taxon = AssessForReport(row, DefaultDraws, TAttitude::Best);   // or figures at hand
//   std::string page = TaxonReportPage(row, taxon.Assessment, &taxon.Sensitivity, context);
//
//   std::vector<TReportIndexEntry> entries;  // every row of the list, assessed or failed
//   entries.push_back(ReportIndexEntry(row, taxon.Assessment, "Name.html"));
//   entries.push_back(FailedIndexEntry(7, "", "column a2: \"x\" is not a whole number"));
//   std::string index = ReportIndexPage(entries, context);   // the list, in line order, linking each page
//
//   TRedListReport whole(context);           // the index and every page in one document, as rows come
//   whole.Add(row, taxon.Assessment, &taxon.Sensitivity);
//   whole.AddFailure(7, "", "column a2: \"x\" is not a whole number");
//   std::string all = whole.Document();
//
// The page's script calls these through its bindings with the TTaxon its
// reader gave (RedListReader.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assess/Listing.h"
#include "assess/Sensitivity.h"
#include "assess/Taxon.h"

// Where a report's figures come from, beyond the taxon and its assessment.
struct TReportContext {
  std::string Program;       // "vanterra-batch", "Vanterra", "vanterra.html"
  std::string Version;       // the program's
  std::string CommandLine;   // as given; "" where there is none
  std::string Source;        // the input file as named; "" for a survey typed in
  std::string SourceSha256;  // of the file's bytes (Sha256Hex); "" where there is no file
  std::string Date;          // when the figures were made, as ReportDate gives it
  bool CategoryFromMonteCarlo = false;
  // For a list stopped part way, the taxa it holds of those read (the index
  // says "incomplete: 37 of 200 taxa" first); 0 of 0 for a whole list.
  std::size_t TaxaHeld = 0;
  std::size_t TaxaRead = 0;
  // The failed rows past the first MessagesShown, which the index counts and does not list.
  std::size_t FailuresLeftOut = 0;
};

// "incomplete: 37 of 200 taxa" / "未完了: 200 分類群のうち 37" for a list stopped
// part way; "" for a whole one.
std::string IncompleteEn(const TReportContext& context);
std::string IncompleteJa(const TReportContext& context);

// The date and time now in local time with its offset from UTC, "2026-12-18 00:30 +09:00".
std::string ReportDate();

// A taxon's assessment and sensitivity, as the report shows them.
struct TReportedTaxon {
  TAssessment Assessment;
  TSensitivity Sensitivity;
};

// Assesses the taxon as vanterra-batch does with these options (the exact
// category, no chart), and its sensitivity. Throws TRowError as AssessTaxon.
TReportedTaxon AssessForReport(const TTaxon& taxon, std::int32_t draws, TAttitude attitude,
                               double protectionSuccess = DefaultProtectionSuccess);

// The same for a survey whose runs were made elsewhere (the window's, since
// its last Reset): the exact figures of the survey, the runs' tally as given.
// REQUIRES: no mesh of unknown class; tally.RunCount > 0.
TReportedTaxon AssessForReport(const TTaxon& survey, const TRunTally& tally, std::int32_t draws, TAttitude attitude,
                               double protectionSuccess = DefaultProtectionSuccess);

// A taxon's page, a whole HTML document. Without a sensitivity the tornado
// chart is left out.
std::string TaxonReportPage(const TTaxon& taxon, const TAssessment& assessment, const TSensitivity* sensitivity,
                            const TReportContext& context);

// One row of a red list in the index: an assessed taxon's listing and the
// link to its page, or a row that failed and why.
struct TReportIndexEntry {
  int Line = 0;
  std::string Taxon;           // as read; "" where the row could not be read that far
  std::string ScientificName;  // its scientific_name column; "" where none
  std::string Href;            // the taxon's page, from the index
  std::string Failure;
  // The table's cells of an assessed row, by column name.
  std::vector<std::pair<std::string, std::string>> Cells;
};
// An empty href: no page to link to.
TReportIndexEntry ReportIndexEntry(const TTaxon& taxon, const TAssessment& assessment, std::string href);
TReportIndexEntry FailedIndexEntry(int line, const std::string& taxon, std::string failure);

// A file name as a relative URL: every byte but ASCII letters, digits and
// "-._~" percent-encoded, so that "#", "%" or "?" in a taxon's name stay in it.
std::string UrlEscaped(std::string_view fileName);

// The list in line order: taxon (with its scientific name in italics), listed
// category, its range, the criteria, P(100 y) with its interval and the
// median time to extinction, a failed row's failure instead; sortable by a
// column where scripts run. Above it: the attitude, runs and draws, and how
// many taxa each listed category holds.
std::string ReportIndexPage(std::vector<TReportIndexEntry> entries, const TReportContext& context);

// The index and every assessed taxon's page in one document, each page on a
// sheet of its own and the index linking to it within the document. Rows
// are added as they come, assessed taxa in the order their pages are to be.
class TRedListReport {
 public:
  explicit TRedListReport(TReportContext context) : FContext(std::move(context)) {}
  void Add(const TTaxon& taxon, const TAssessment& assessment, const TSensitivity* sensitivity);
  void AddFailure(int line, const std::string& taxon, std::string failure);
  std::string Document() const;

 private:
  TReportContext FContext;
  std::vector<TReportIndexEntry> FEntries;
  std::string FPages;
};
