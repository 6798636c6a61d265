// Writes the empty chart and the chart of a few made-up runs as PNG files,
// for a person to look at after a change to the chart or the raster:
//   vanterra_chart_pictures [folder]   (the current folder by default)
#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/uGraph.h"
#include "platform/Bitmap.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);  // fonts for the axis texts
  const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";

  TBitmap bitmap;
  bitmap.SetSize(ChartWidth, ChartHeight);
  TGraph graph;
  graph.SetSize(bitmap.Width(), bitmap.Height());
  graph.SetYMax(3162);
  graph.DrawAxes(bitmap.Canvas());
  const std::string empty = folder + "chart_empty.png";
  if (!bitmap.Image().save(QString::fromStdString(empty))) {
    std::fprintf(stderr, "vanterra_chart_pictures: cannot write %s\n", empty.c_str());
    return 1;
  }

  // One run that keeps plants, one that dies late, one that hardly changes,
  // one that dies at once.
  const std::vector<TTrajectory> runs{{3162, 2800, 2500, 2300, 1900, 1500, 1200, 1000, 800, 500, 300},
                                      {3162, 3000, 1600, 1400, 900, 300, 100, 20, 3, 0, 0},
                                      {3162, 3162, 3100, 2900, 2900, 2700, 2600, 2400, 2300, 2200, 2100},
                                      {3162, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  for (const TTrajectory& run : runs) graph.DrawSeries(bitmap.Canvas(), run);
  const std::string withRuns = folder + "chart_runs.png";
  if (!bitmap.Image().save(QString::fromStdString(withRuns))) {
    std::fprintf(stderr, "vanterra_chart_pictures: cannot write %s\n", withRuns.c_str());
    return 1;
  }
  std::printf("%s\n%s\n", empty.c_str(), withRuns.c_str());
  return 0;
}
