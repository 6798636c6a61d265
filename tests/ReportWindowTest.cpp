// The window saves the report of what it shows: its survey and every run
// since the last Reset, from Ctrl+S or its context menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/VanterraMain.h"
#include "app/WindowFields.h"
#include "tests/ReportPages.h"

namespace {

namespace fs = std::filesystem;

// The text of the cell marked with `column`, the first time it is shown.
std::string Marked(const std::string& html, const std::string& column) {
  const std::string mark = "<span data-csv=\"" + column + "\">";
  const std::size_t at = html.find(mark);
  if (at == std::string::npos) return "(not shown)";
  const std::size_t value = at + mark.size();
  return html.substr(value, html.find("</span>", value) - value);
}

class ReportWindow : public ::testing::Test {
 protected:
  // A folder of the test's own: ctest runs the tests side by side, each in a
  // process of its own, and other builds' tests may run beside them.
  fs::path dir = fs::temp_directory_path() / ("vanterra-window-report-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ReportWindow, CtrlSSavesTheSurveyAndTheRunsSinceReset) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  SetSurvey(*form, {12, 5, 2, 0}, {3, 1, 2, 4, 6, 9}, 150);
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  QTest::mouseClick(form->ResetBtn, Qt::LeftButton);
  // Runs on from where the random source stands: not those of a fresh start.
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  const fs::path path = dir / "report.html";
  int asked = 0;
  form->SetReportPathAsker([&] {
    ++asked;
    return QString::fromStdString(path.string());
  });
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  const std::string page = ReadWhole(path);
  EXPECT_EQ(Marked(page, "runs"), "300");
  EXPECT_EQ(Marked(page, "runs"), form->CumRunLbl->text().toStdString());
  EXPECT_EQ(Marked(page, "mc_100"), form->RateLabels()[Periods]->text().toStdString()) << "the window's runs";
  EXPECT_EQ(Marked(page, "initial_plants"), form->IniPlantsLbl->text().toStdString());
  EXPECT_EQ(Marked(page, "a1"), "12");
  EXPECT_EQ(Marked(page, "c1"), "3") << "the changes as entered";
  EXPECT_NE(page.find("Vanterra "), std::string::npos);
}

TEST_F(ReportWindow, TheContextMenuOffersItAndTheLayoutStays) {
  EXPECT_EQ(form->ClientArea->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(form->ClientArea->actions().contains(form->SaveReportAction()));
  EXPECT_EQ(form->SaveReportAction()->shortcut(), QKeySequence(QKeySequence::Save));
  // No control of its own: the window's widgets are the form's and the chart's stand-in.
  for (const QWidget* w : form->ClientArea->findChildren<QWidget*>())
    EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
}

TEST_F(ReportWindow, NothingToReportBeforeACalculateOrWhereItCannotBeWritten) {
  EXPECT_THROW(form->SaveReport(QString::fromStdString((dir / "early.html").string())), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "early.html"));
  SetSurvey(*form, {3, 1, 0, 0}, {2, 1, 1, 1, 1, 1}, 20);
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  EXPECT_THROW(form->SaveReport(QString::fromStdString((dir / "no-folder" / "r.html").string())), std::runtime_error);
  form->SetReportPathAsker([] { return QString(); });
  form->SaveReportClick();  // cancelled: nothing asked of the file system, no box
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

}  // namespace
