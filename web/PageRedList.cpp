// What the page's engine sees of a red list: in the worker that reads the
// file, the list (TRedListAssessment) with the encoding found first in a pass
// of its own; in the workers that assess, one taxon's row. Taxa and rows go
// between workers as bytes (Uint8Array), which pass without a copy.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/RedListAssessment.h"
#include "redlist/ListDefaults.h"
#include "redlist/ShownText.h"
#include "web/PageValues.h"

namespace {

using emscripten::val;

// The attitude named as --attitude names it; the default for "".
std::optional<TAttitude> AttitudeOption(const std::string& name) {
  return name.empty() ? std::optional<TAttitude>(DefaultAttitude) : AttitudeNamed(name);
}

// A row of the table as the page shows it: the taxon's name (its first
// column) as the report shows it; the downloads keep it whole.
val ShownRow(std::vector<std::string> cells) {
  if (!cells.empty()) cells.front() = ShownName(cells.front());
  return StringArray(cells);
}

class TPageRedList {
 public:
  // `runs` for rows without a runs value, `attitude` the listing's and
  // `generationColumn` the generation lengths' column, as vanterra-batch's
  // --runs, --attitude and --generation-column take them ("" for its default).
  TPageRedList(std::string source, std::int32_t runs, const std::string& attitude, const std::string& generationColumn)
      : FSource(std::move(source)),
        FRuns(runs),
        FGenerationColumn(generationColumn.empty() ? GenerationColumn : generationColumn) {
    if (runs < 1) FOptionFault = "--runs must be at least 1";
    if (!AttitudeOption(attitude)) FOptionFault = "unknown attitude \"" + attitude + "\"";
  }

  // The first pass over the file, slice by slice: its encoding.
  void Guess(const std::string& bytes) { FGuess.Add(bytes); }
  // The second pass, from the start again, once every byte has been guessed
  // from: the encoding is that of the whole file.
  void Add(const std::string& bytes) { List().Add(bytes); }
  void Close() { List().Close(); }

  // {index, taxon (bytes)} of the next taxon to assess, or null.
  val NextTaxon() {
    const std::optional<TListedTaxon> next = List().NextTaxon();
    if (!next) return val::null();
    val taxon = val::object();
    taxon.set("index", next->Index);
    taxon.set("taxon", ByteArray(TaxonBytes(next->Taxon)));
    return taxon;
  }
  void Assessed(std::size_t index, const std::string& row) { List().Assessed(index, RowFromBytes(row)); }

  std::string Failure() const {
    if (!FOptionFault.empty()) return FOptionFault;
    return FList ? FList->Failure() : "";
  }
  // {read, assessed, waiting, failed, readAll}: the taxa read, assessed and
  // waiting to be handed out, the rows that failed, and whether the file is
  // read; all 0 while the first pass finds the encoding.
  val Progress() const {
    val progress = val::object();
    progress.set("read", FList ? FList->TaxaRead() : std::size_t{0});
    progress.set("assessed", FList ? FList->TaxaAssessed() : std::size_t{0});
    progress.set("waiting", FList ? FList->Waiting() : std::size_t{0});
    progress.set("failed", FList ? FList->FailedRows() : std::size_t{0});
    progress.set("readAll", FList ? FList->ReadAll() : false);
    return progress;
  }
  // The table as the program writes it, and as --excel does, in bytes.
  val Table() { return ByteArray(List().Table()); }
  val ExcelTable() { return ByteArray(List().ExcelTable()); }
  // The table's cells, header first, for showing it (ShownRow).
  val Cells() {
    val rows = val::array();
    for (std::vector<std::string>& cells : List().Cells()) rows.call<void>("push", ShownRow(std::move(cells)));
    return rows;
  }
  // The table's header, and the rows assessed since the last call as
  // [{index, cells}], for showing rows as they come.
  val Header() { return StringArray(List().HeaderCells()); }
  // None while the first pass still guesses the encoding: making the list
  // then would fix the encoding from the slices guessed so far.
  val TakeAssessed() {
    val rows = val::array();
    if (!FList) return rows;
    for (const auto& [index, cells] : FList->TakeAssessed()) {
      val row = val::object();
      row.set("index", index);
      row.set("cells", ShownRow(cells));
      rows.call<void>("push", row);
    }
    return rows;
  }
  // For a list stopped part way: keeps the unbroken start of it, and says how many taxa that holds.
  std::size_t KeepUnbrokenStart() { return List().KeepUnbrokenStart(); }
  // The program's lines on standard error (--quiet), the first thousand, and
  // how many more there are.
  val Errors() { return StringArray(List().Messages()); }
  std::size_t ErrorsLeftOut() { return List().MessagesLeftOut(); }
  // The summary's counts, [{category, listed, criterionE}], most threatened first.
  val Counts() {
    val counts = val::array();
    for (const TCategoryCount& c : List().Counts()) {
      val count = val::object();
      count.set("category", c.Category);
      count.set("listed", c.Listed);
      count.set("criterionE", c.CriterionE);
      counts.call<void>("push", count);
    }
    return counts;
  }

 private:
  TRedListAssessment& List() {
    if (!FList) FList = std::make_unique<TRedListAssessment>(FSource, FGuess.Found(), FRuns, FGenerationColumn);
    return *FList;
  }

  std::string FSource;
  std::int32_t FRuns;
  std::string FGenerationColumn;
  std::string FOptionFault;
  TEncodingGuess FGuess;
  std::unique_ptr<TRedListAssessment> FList;
};

// The row (bytes) of a taxon (bytes) that NextTaxon handed out, with `draws`,
// `attitude` and protectionSuccess as --draws, --attitude and
// --protection-success take them (the list has checked the attitude's name,
// the page the chance).
val AssessTaxon(const std::string& taxon, std::int32_t draws, const std::string& attitude, double protectionSuccess) {
  const TAttitude listing = AttitudeOption(attitude).value_or(DefaultAttitude);
  return ByteArray(RowBytes(AssessRow(TaxonFromBytes(taxon), draws, listing, protectionSuccess)));
}

}  // namespace

EMSCRIPTEN_BINDINGS(vanterra_red_list) {
  emscripten::class_<TPageRedList>("RedList")
      .constructor<std::string, std::int32_t, std::string, std::string>()
      .function("guess", &TPageRedList::Guess)
      .function("add", &TPageRedList::Add)
      .function("close", &TPageRedList::Close)
      .function("nextTaxon", &TPageRedList::NextTaxon)
      .function("assessed", &TPageRedList::Assessed)
      .function("failure", &TPageRedList::Failure)
      .function("progress", &TPageRedList::Progress)
      .function("table", &TPageRedList::Table)
      .function("excelTable", &TPageRedList::ExcelTable)
      .function("cells", &TPageRedList::Cells)
      .function("header", &TPageRedList::Header)
      .function("takeAssessed", &TPageRedList::TakeAssessed)
      .function("keepUnbrokenStart", &TPageRedList::KeepUnbrokenStart)
      .function("errors", &TPageRedList::Errors)
      .function("errorsLeftOut", &TPageRedList::ErrorsLeftOut)
      .function("counts", &TPageRedList::Counts);
  emscripten::function("assessTaxon", &AssessTaxon);
  // vanterra-batch's defaults for --runs, --draws and --protection-success.
  emscripten::constant("defaultRuns", DefaultRunsPerTaxon);
  emscripten::constant("defaultDraws", DefaultDraws);
  emscripten::constant("defaultProtectionSuccess", DefaultProtectionSuccess);
}
