#pragma once
// The window's rate texts, and a survey put into its fields as text: for the
// programs that drive the window, its tests and the benchmark.

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/VanterraMain.h"

inline std::vector<std::string> RateTexts(const TMainForm& form) {
  std::vector<std::string> rates;
  for (QLabel* label : form.RateLabels()) rates.push_back(label->text().toStdString());
  return rates;
}

// Sets the fields' texts at once, as a paste would (tests that need typing
// type into them instead).
inline void SetSurvey(TMainForm& form, const std::array<std::int32_t, 4>& abundance,
                      const std::array<std::int32_t, 6>& changes, std::int32_t runs) {
  for (std::size_t i = 0; i < abundance.size(); ++i) form.AbundanceEdits()[i]->setText(QString::number(abundance[i]));
  for (std::size_t i = 0; i < changes.size(); ++i) form.ChangeEdits()[i]->setText(QString::number(changes[i]));
  form.RepEdit->setText(QString::number(runs));
}
