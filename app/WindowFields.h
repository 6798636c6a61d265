#pragma once
// The window's input fields and rate labels as lists, in the order the window
// reads and shows them, and a survey put into the fields as text: for the
// programs that drive the window, its tests and the benchmark.

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/VanterraMain.h"
#include "model/Periods.h"

inline std::array<QLineEdit*, 4> AbundanceEdits(const TMainForm& form) {
  return {form.AbundEdit1, form.AbundEdit2, form.AbundEdit3, form.AbundEdit4};
}

inline std::array<QLineEdit*, 6> ChangeEdits(const TMainForm& form) {
  return {form.ChangeEdit1, form.ChangeEdit2, form.ChangeEdit3, form.ChangeEdit4, form.ChangeEdit5, form.ChangeEdit6};
}

inline std::array<QLabel*, Periods + 1> RateLabels(const TMainForm& form) {
  return {form.ExtinctLbl000, form.ExtinctLbl010, form.ExtinctLbl020, form.ExtinctLbl030,
          form.ExtinctLbl040, form.ExtinctLbl050, form.ExtinctLbl060, form.ExtinctLbl070,
          form.ExtinctLbl080, form.ExtinctLbl090, form.ExtinctLbl100};
}

inline std::vector<std::string> RateTexts(const TMainForm& form) {
  std::vector<std::string> rates;
  for (QLabel* label : RateLabels(form)) rates.push_back(label->text().toStdString());
  return rates;
}

// Sets the fields' texts at once, as a paste would (tests that need typing
// type into them instead).
inline void SetSurvey(TMainForm& form, const std::array<std::int32_t, 4>& abundance,
                      const std::array<std::int32_t, 6>& changes, std::int32_t runs) {
  for (std::size_t i = 0; i < abundance.size(); ++i) AbundanceEdits(form)[i]->setText(QString::number(abundance[i]));
  for (std::size_t i = 0; i < changes.size(); ++i) ChangeEdits(form)[i]->setText(QString::number(changes[i]));
  form.RepEdit->setText(QString::number(runs));
}
