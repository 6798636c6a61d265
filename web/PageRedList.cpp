// What the page's engine sees of a red list: in the worker that reads the
// file, the list (TRedListAssessment) with the encoding found first in a pass
// of its own; in the workers that assess, one taxon's row. Taxa and rows go
// between workers as bytes (Uint8Array), which pass without a copy.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "batch/RedListAssessment.h"
#include "web/PageValues.h"

namespace {

using emscripten::val;

class TPageRedList {
 public:
  explicit TPageRedList(std::string source) : FSource(std::move(source)) {}

  // The first pass over the file, slice by slice: its encoding.
  void Guess(const std::string& bytes) { FGuess.Add(bytes); }
  // The second pass, from the start again.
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

  std::string Failure() { return List().Failure(); }
  // {read, assessed, waiting, failed, readAll}: the taxa read, assessed and
  // waiting to be handed out, the rows that failed, and whether the file is read.
  val Progress() {
    val progress = val::object();
    progress.set("read", List().TaxaRead());
    progress.set("assessed", List().TaxaAssessed());
    progress.set("waiting", List().Waiting());
    progress.set("failed", List().FailedRows());
    progress.set("readAll", List().ReadAll());
    return progress;
  }
  // The table as the program writes it, and as --excel does, in bytes.
  val Table() { return ByteArray(List().Table()); }
  val ExcelTable() { return ByteArray(List().ExcelTable()); }
  // The table's cells, header first, for showing it.
  val Cells() {
    val rows = val::array();
    for (const std::vector<std::string>& cells : List().Cells()) rows.call<void>("push", StringArray(cells));
    return rows;
  }
  // The program's lines on standard error (--quiet), the first thousand, and
  // how many more there are.
  val Errors() { return StringArray(List().Messages()); }
  std::size_t ErrorsLeftOut() { return List().MessagesLeftOut(); }

 private:
  TRedListAssessment& List() {
    if (!FList) FList = std::make_unique<TRedListAssessment>(FSource, FGuess.Found());
    return *FList;
  }

  std::string FSource;
  TEncodingGuess FGuess;
  std::unique_ptr<TRedListAssessment> FList;
};

// The row (bytes) of a taxon (bytes) that NextTaxon handed out.
val AssessTaxon(const std::string& taxon) { return ByteArray(RowBytes(AssessRow(TaxonFromBytes(taxon)))); }

}  // namespace

EMSCRIPTEN_BINDINGS(vanterra_red_list) {
  emscripten::class_<TPageRedList>("RedList")
      .constructor<std::string>()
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
      .function("errors", &TPageRedList::Errors)
      .function("errorsLeftOut", &TPageRedList::ErrorsLeftOut);
  emscripten::function("assessTaxon", &AssessTaxon);
}
