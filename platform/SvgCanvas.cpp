#include "platform/SvgCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/Raster.h"

namespace {

std::string ColorText(TColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  return text;
}

// A pixel's centre, v + 0.5: lines run between centres.
std::string Centre(int v) {
  return v >= 0 ? std::to_string(v) + ".5" : "-" + std::to_string(-(std::int64_t{v} + 1)) + ".5";
}

std::string Rect(int left, int top, int width, int height, TColor fill) {
  return "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" fill=\"" + ColorText(fill) + "\"/>\n";
}

// Ems across a text's box: one a character outside ASCII, BoxEmsAscii one in it.
double BoxEms(std::string_view text) {
  double ems = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      ems += TSvgCanvas::BoxEmsAscii;
    else if ((byte & 0xC0) != 0x80)  // the first byte of a character
      ems += 1;
  }
  return ems;
}

std::string PathElement(TColor color, const std::string& path) {
  return "<path fill=\"none\" stroke=\"" + ColorText(color) + "\" d=\"" + path + "\"/>\n";
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

TSvgCanvas::TSvgCanvas(int width, int height) : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)) {
  FBody = Rect(0, 0, FWidth, FHeight, TColor{255, 255, 255});
}

void TSvgCanvas::EndPath() {
  if (FPath.empty()) return;
  FBody += PathElement(FPathColor, FPath);
  FPath.clear();
}

void TSvgCanvas::FillRect(int left, int top, int right, int bottom) {
  EndPath();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, FWidth);
  bottom = std::min(bottom, FHeight);
  if (left < right && top < bottom) FBody += Rect(left, top, right - left, bottom - top, FBrush);
}

void TSvgCanvas::MoveTo(int x, int y) {
  FPenX = x;
  FPenY = y;
}

void TSvgCanvas::LineTo(int x, int y) {
  FSegments.push_back({FPen, FPenX, FPenY, x, y});
  if (!FPath.empty() && !(FPathColor == FPen)) EndPath();
  FPathColor = FPen;
  if (FPath.empty() || FPathX != FPenX || FPathY != FPenY)
    FPath += (FPath.empty() ? "M" : " M") + Centre(FPenX) + " " + Centre(FPenY);
  FPath += " L" + Centre(x) + " " + Centre(y);
  FPathX = x;
  FPathY = y;
  FPenX = x;
  FPenY = y;
}

void TSvgCanvas::TextOut(int x, int y, std::string_view text) {
  EndPath();
  const int boxWidth = static_cast<int>(std::lround(BoxEms(text) * FFontPixels));
  FBody += Rect(x, y, boxWidth, FFontPixels, FBrush);
  // The text hangs from its top edge, as the raster's texts do from their cell's.
  FBody += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" font-size=\"" +
           std::to_string(FFontPixels) + "\" fill=\"" + ColorText(FFontColor) +
           "\" dominant-baseline=\"text-before-edge\">" + XmlEscaped(text) + "</text>\n";
}

void TSvgCanvas::Draw(int x, int y, const TRaster& source) {
  EndPath();
  for (int row = 0; row < source.Height(); ++row) {
    for (int column = 0; column < source.Width();) {
      const TColor color = source.Pixel(column, row);
      int end = column + 1;
      while (end < source.Width() && source.Pixel(end, row) == color) ++end;
      const int left = std::max(x + column, 0), right = std::min(x + end, FWidth);
      if (left < right && y + row >= 0 && y + row < FHeight) FBody += Rect(left, y + row, right - left, 1, color);
      column = end;
    }
  }
}

std::string TSvgCanvas::Svg(std::string_view title) const {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(FWidth) + "\" height=\"" +
                    std::to_string(FHeight) + "\" viewBox=\"0 0 " + std::to_string(FWidth) + " " +
                    std::to_string(FHeight) + "\" font-family=\"" + XmlEscaped(TextFonts) + "\"" +
                    (title.empty() ? "" : " role=\"img\"") + ">\n";
  if (!title.empty()) svg += "<title>" + XmlEscaped(title) + "</title>\n";
  svg += FBody;
  if (!FPath.empty()) svg += PathElement(FPathColor, FPath);
  return svg + "</svg>";
}
