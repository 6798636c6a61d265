// What the desktop window shows after a sequence of actions from a fresh
// start, for comparing the browser page with it: each action is "calc" and
// the eleven field texts (four abundance, six change, runs), or "reset".
// Prints one line an action: the rate texts, the run count, the initial
// total, the fields as shown after it, the error box's text ("" for none) and
// the milliseconds the action took, separated by tabs (fields by "|"), and
// saves the chart raster after it as DIR/step-N.rgba (red, green, blue,
// alpha bytes, row after row).
//
// usage: vanterra_desktop_figures DIR ACTION...   (runs offscreen)

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/VanterraMain.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vanterra_desktop_figures DIR ACTION...\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  TMainForm form;
  form.show();

  // The error box is modal: note its text and close it.
  QString boxText;
  QTimer answerer;
  answerer.setInterval(2);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
        boxText = box->text();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
      }
  });
  answerer.start();

  const std::vector<QLineEdit*> fields{form.AbundEdit1,  form.AbundEdit2,  form.AbundEdit3,  form.AbundEdit4,
                                       form.ChangeEdit1, form.ChangeEdit2, form.ChangeEdit3, form.ChangeEdit4,
                                       form.ChangeEdit5, form.ChangeEdit6, form.RepEdit};
  const std::vector<QLabel*> rates{form.ExtinctLbl000, form.ExtinctLbl010, form.ExtinctLbl020, form.ExtinctLbl030,
                                   form.ExtinctLbl040, form.ExtinctLbl050, form.ExtinctLbl060, form.ExtinctLbl070,
                                   form.ExtinctLbl080, form.ExtinctLbl090, form.ExtinctLbl100};
  int step = 0;
  for (int i = 2; i < argc;) {
    const std::string action = argv[i++];
    boxText.clear();
    QElapsedTimer timer;
    if (action == "calc") {
      if (i + 11 > argc) {
        std::fprintf(stderr, "calc needs eleven field texts\n");
        return 2;
      }
      for (QLineEdit* f : fields) f->setText(QString::fromUtf8(argv[i++]));
      timer.start();
      form.CalcBtn->click();
    } else if (action == "reset") {
      timer.start();
      form.ResetBtn->click();
    } else {
      std::fprintf(stderr, "unknown action %s\n", action.c_str());
      return 2;
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QStringList shown;
    for (QLineEdit* f : fields) shown << f->text();
    QStringList rateTexts;
    for (QLabel* r : rates) rateTexts << r->text();
    const QString line = rateTexts.join(' ') + '\t' + form.CumRunLbl->text() + '\t' + form.IniPlantsLbl->text() + '\t' +
                         shown.join('|') + '\t' + boxText + '\t' + QString::number(ms, 'f', 3);
    std::printf("%s\n", line.toUtf8().constData());
    const TRaster& chart = form.ChartBitmap();
    std::vector<std::uint8_t> rgba(std::size_t(4) * std::size_t(chart.Width()) * std::size_t(chart.Height()));
    chart.CopyRgba(rgba);
    const std::string path = (dir + QStringLiteral("/step-%1.rgba").arg(step++)).toStdString();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(rgba.data(), 1, rgba.size(), out) != rgba.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
