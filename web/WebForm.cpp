#include "web/WebForm.h"

#include <exception>

#include "platform/Errors.h"

namespace {

// The calculator's field texts in the page's order.
std::array<std::string*, TWebForm::FieldCount> InPageOrder(TFieldTexts& texts) {
  std::array<std::string*, TWebForm::FieldCount> order{};
  std::size_t i = 0;
  for (std::string& text : texts.Abundance) order.at(i++) = &text;
  for (std::string& text : texts.Changes) order.at(i++) = &text;
  order.at(i) = &texts.Repetitions;
  return order;
}

}  // namespace

std::string TWebForm::BeginCalculate(TFields& fields) {
  TFieldTexts texts;
  const auto order = InPageOrder(texts);
  for (std::size_t i = 0; i < fields.size(); ++i) *order[i] = fields[i];
  std::string error;
  try {
    FCalculator.BeginCalculate(texts);
  } catch (...) {
    error = ErrorBoxText(std::current_exception());
  }
  // The fields show what they were read as, also when the Calculate fails.
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = *order[i];
  return error;
}

std::int32_t TWebForm::ContinueCalculate(std::int32_t runs, std::string& error) {
  try {
    return FCalculator.ContinueCalculate(runs);
  } catch (...) {
    error = ErrorBoxText(std::current_exception());
    return 0;
  }
}

void TWebForm::Reset() {
  FChart.ClearTexts();
  FCalculator.Reset();
}
