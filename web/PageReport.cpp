// The assessor's report in the page: a taxon's page or the whole list's
// document, made by the report code vanterra-batch --report uses (Report.h)
// from the file's bytes read again as the page's red list read them, with the
// options the list was assessed with. The report needs more than the table
// keeps (the sensitivity, the curves), so its taxa are assessed again.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <utility>

#include "assess/Listing.h"
#include "driver/RedListAssessment.h"
#include "redlist/TextEncoding.h"
#include "report/CommandLine.h"
#include "report/FileNames.h"
#include "report/ListSummary.h"
#include "report/Report.h"
#include "report/Sha256.h"

namespace {

using emscripten::val;

// {html, error, fileName}: the report, or why there is none (as the page's
// error box says it), and the name a taxon's page is saved under, as
// vanterra-batch names it.
val Made(std::string html, std::string error, std::string fileName = "") {
  val made = val::object();
  made.set("html", std::move(html));
  made.set("error", std::move(error));
  made.set("fileName", std::move(fileName));
  return made;
}

// `options`: {runs, draws, attitude, protectionSuccess} as vanterra-batch
// takes them (protectionSuccess its default where not given); `line`:
// the taxon's line in the file, or 0 for the whole list, whose rows that
// failed (`failures`: [{line, what}]) are named in its index; `held`: for a
// list stopped part way, how many of its first taxa were assessed (the
// report holds those alone and says it is incomplete), else -1.
val PageReport(const std::string& bytes, const std::string& source, val options, int line, val failures, int held) {
  const auto draws = options["draws"].as<std::int32_t>();
  const TAttitude attitude = AttitudeNamed(options["attitude"].as<std::string>()).value_or(DefaultAttitude);
  const double protectionSuccess =
      options["protectionSuccess"].isNumber() ? options["protectionSuccess"].as<double>() : DefaultProtectionSuccess;
  std::string generationColumn =
      options["generationColumn"].isString() ? options["generationColumn"].as<std::string>() : std::string();
  if (generationColumn.empty()) generationColumn = GenerationColumn;
  // What reproduces it: the file by its name and bytes, and the options.
  const std::string commandLine = BatchCommandLine(options["runs"].as<std::int32_t>(), draws, attitude,
                                                   generationColumn, source, protectionSuccess);
  TReportContext context{"vanterra.html", VANTERRA_VERSION, commandLine, source, Sha256Hex(bytes), ReportDate()};
  TRedListAssessment list(source, FindEncoding(bytes), options["runs"].as<std::int32_t>(), generationColumn);
  list.Add(bytes);
  list.Close();
  if (!list.Failure().empty()) return Made("", list.Failure());
  if (held >= 0 && line == 0) {
    context.TaxaHeld = static_cast<std::size_t>(held);
    context.TaxaRead = list.TaxaRead();
  }
  TRedListReport whole(context);
  if (line == 0) {
    const auto count = failures["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i)
      whole.AddFailure(failures[i]["line"].as<int>(), "", failures[i]["what"].as<std::string>());
  }
  while (const std::optional<TListedTaxon> next = list.NextTaxon()) {
    const TTaxon& taxon = next->Taxon;
    if (line != 0 && taxon.Line != line) continue;
    if (line == 0 && held >= 0 && next->Index >= static_cast<std::size_t>(held)) break;
    std::string page;
    const std::string failure = RowFailureOf([&] {
      const TReportedTaxon reported = AssessForReport(taxon, draws, attitude, protectionSuccess);
      if (line != 0)
        page = TaxonReportPage(taxon, reported.Assessment, &reported.Sensitivity, context);
      else
        whole.Add(taxon, reported.Assessment, &reported.Sensitivity);
    });
    if (line != 0)
      return Made(page, failure.empty() ? "" : source + ":" + std::to_string(line) + ": " + failure,
                  SafeFileName(taxon.Name) + ".html");
    if (!failure.empty()) whole.AddFailure(taxon.Line, taxon.Name, failure);
  }
  if (line != 0) return Made("", source + ":" + std::to_string(line) + ": no taxon on this line");
  return Made(whole.Document(), "");
}

}  // namespace

EMSCRIPTEN_BINDINGS(vanterra_report) { emscripten::function("report", &PageReport); }
