// What the page's script sees of the window's state and of the red-list
// assessment: plain JavaScript values in and out.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

#include "batch/RedListAssessment.h"
#include "platform/Errors.h"
#include "web/WebForm.h"

namespace {

using emscripten::val;

val ColorArray(TColor c) {
  val a = val::array();
  a.call<void>("push", c.Red, c.Green, c.Blue);
  return a;
}

// A copy of bytes as a JavaScript Uint8Array.
val ByteArray(const std::uint8_t* data, std::size_t size) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(size, data)).call<val>("slice");
}

class TPageForm {
 public:
  // {error, fields}: the fields as the Calculate leaves them shown, and the
  // error box's message, "" when there is none.
  val BeginCalculate(val texts) {
    TWebForm::TFields fields;
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = texts[i].as<std::string>();
    const std::string error = FForm.BeginCalculate(fields);
    val result = val::object();
    result.set("error", error);
    val shown = val::array();
    for (const std::string& f : fields) shown.call<void>("push", f);
    result.set("fields", shown);
    return result;
  }
  std::int32_t ContinueCalculate(std::int32_t runs) { return FForm.ContinueCalculate(runs); }
  void FinishCalculate() { FForm.FinishCalculate(); }
  void Reset() { FForm.Reset(); }

  // {rates, runCount, iniPlants, runsMade}: the labels' texts, and the runs
  // made so far (also inside a Calculate).
  val Labels() const {
    val rates = val::array();
    for (int i = 0; i <= Periods; ++i) rates.call<void>("push", FForm.RateText(i));
    val result = val::object();
    result.set("rates", rates);
    result.set("runCount", FForm.RunCountText());
    result.set("iniPlants", FForm.IniPlantsText());
    result.set("runsMade", FForm.RunCount());
    return result;
  }

  // {width, height, rgba, texts}: the chart raster and the texts to draw on it.
  val Chart() {
    const TRaster& raster = FForm.Chart();
    FRgba.resize(std::size_t(4) * std::size_t(raster.Width()) * std::size_t(raster.Height()));
    raster.CopyRgba(FRgba);
    val texts = val::array();
    for (const TTextOut& t : FForm.ChartTexts()) {
      val text = val::object();
      text.set("x", t.X);
      text.set("y", t.Y);
      text.set("text", t.Text);
      text.set("color", ColorArray(t.Font));
      text.set("pixels", t.FontPixels);
      text.set("box", ColorArray(t.Box));
      texts.call<void>("push", text);
    }
    val result = val::object();
    result.set("width", raster.Width());
    result.set("height", raster.Height());
    result.set("rgba", ByteArray(FRgba.data(), FRgba.size()));
    result.set("texts", texts);
    return result;
  }

 private:
  TWebForm FForm;
  std::vector<std::uint8_t> FRgba;
};

// A red list read and assessed as vanterra-batch with its default options
// reads and assesses it.
class TPageRedList {
 public:
  TPageRedList(const std::string& bytes, const std::string& source) : FList(source, FindEncoding(bytes)) {
    FList.Add(bytes);
    FList.Close();
  }
  std::string Failure() const { return FList.Failure(); }
  // {assessed, total, failed}: how many of the list's taxa are assessed so
  // far, and how many rows could not be read or assessed.
  val Progress() const {
    val progress = val::object();
    progress.set("assessed", FList.TaxaAssessed());
    progress.set("total", FList.TaxaRead());
    progress.set("failed", FList.FailedRows());
    return progress;
  }
  bool AssessNext() { return FList.AssessNext(); }
  // The table as the program writes it, in UTF-8 bytes.
  val Table() const {
    const std::string table = FList.Table();
    return ByteArray(reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
  }
  // The same table as rows of cells, header first, for showing it.
  val Cells() const {
    val rows = val::array();
    for (const std::vector<std::string>& cells : FList.Cells()) rows.call<void>("push", Strings(cells));
    return rows;
  }
  // The program's lines on standard error (--quiet): warnings, then the rows that failed.
  val Errors() const { return Strings(FList.Messages()); }

 private:
  static val Strings(const std::vector<std::string>& strings) {
    val array = val::array();
    for (const std::string& s : strings) array.call<void>("push", s);
    return array;
  }

  TRedListAssessment FList;
};

}  // namespace

EMSCRIPTEN_BINDINGS(vanterra) {
  // What the window's error box says of a failure it cannot name.
  emscripten::function(
      "unknownErrorText", +[] { return ErrorBoxText(UnknownErrorMessage); });
  emscripten::class_<TPageForm>("Form")
      .constructor<>()
      .function("beginCalculate", &TPageForm::BeginCalculate)
      .function("continueCalculate", &TPageForm::ContinueCalculate)
      .function("finishCalculate", &TPageForm::FinishCalculate)
      .function("reset", &TPageForm::Reset)
      .function("labels", &TPageForm::Labels)
      .function("chart", &TPageForm::Chart);
  emscripten::class_<TPageRedList>("RedList")
      .constructor<const std::string&, const std::string&>()
      .function("failure", &TPageRedList::Failure)
      .function("progress", &TPageRedList::Progress)
      .function("assessNext", &TPageRedList::AssessNext)
      .function("table", &TPageRedList::Table)
      .function("cells", &TPageRedList::Cells)
      .function("errors", &TPageRedList::Errors);
}
