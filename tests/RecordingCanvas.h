#pragma once
// A canvas that lists the calls made on it, one line each, so that a test can
// check what was drawn, and in which order, without looking at pixels.

#include <sstream>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Raster.h"

class TRecordingCanvas final : public TCanvas {
 public:
  std::vector<std::string> Calls;

  void SetBrushColor(TColor c) override { Add("Brush", c); }
  void FillRect(int l, int t, int r, int b) override { Add("FillRect", l, t, r, b); }
  void SetPenColor(TColor c) override { Add("Pen", c); }
  void MoveTo(int x, int y) override { Add("MoveTo", x, y); }
  void LineTo(int x, int y) override { Add("LineTo", x, y); }
  void SetFontColor(TColor c) override { Add("FontColor", c); }
  void SetFontSize(int points) override { Add("FontSize", points); }
  void TextOut(int x, int y, std::string_view text) override { Add("TextOut", x, y, std::string(text)); }
  void Draw(int x, int y, const TRaster& b) override { Add("Draw", x, y, b.Width(), b.Height()); }

  // The calls whose first word is `name`.
  std::vector<std::string> Named(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& call : Calls)
      if (call.rfind(name + " ", 0) == 0) out.push_back(call);
    return out;
  }

 private:
  static void Put(std::ostream& os, TColor c) { os << int{c.Red} << ',' << int{c.Green} << ',' << int{c.Blue}; }
  template <typename T>
  static void Put(std::ostream& os, const T& v) {
    os << v;
  }
  template <typename... Args>
  void Add(const char* name, const Args&... args) {
    std::ostringstream os;
    os << name;
    ((os << ' ', Put(os, args)), ...);
    Calls.push_back(os.str());
  }
};
