// What the page's script sees of the window's state: plain JavaScript values
// in and out (the red list's are PageRedList.cpp's).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "web/PageValues.h"
#include "web/WebForm.h"

namespace {

using emscripten::val;

val ColorArray(TColor c) {
  val a = val::array();
  a.call<void>("push", c.Red, c.Green, c.Blue);
  return a;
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
  // {remaining, error}: the runs still to make, and the error box's message
  // where a run failed ("" else; then none remains).
  val ContinueCalculate(std::int32_t runs) {
    std::string error;
    const std::int32_t remaining = FForm.ContinueCalculate(runs, error);
    val result = val::object();
    result.set("remaining", remaining);
    result.set("error", error);
    return result;
  }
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
}
