#include "app/LabelRow.h"

#include <algorithm>
#include <climits>

void TLabelRow::AddColumn(std::vector<QWidget*> column) {
  TColumn c{std::move(column), {}, INT_MAX};
  for (const QWidget* w : c.Widgets) c.HomeLeft = std::min(c.HomeLeft, w->x());
  for (const QWidget* w : c.Widgets) c.Offsets.push_back(w->x() - c.HomeLeft);
  FColumns.push_back(std::move(c));
}

int TLabelRow::Place() const {
  int right = INT_MIN;
  for (const TColumn& c : FColumns) {
    const int left = right == INT_MIN ? c.HomeLeft : std::max(c.HomeLeft, right + Gap);
    for (std::size_t i = 0; i < c.Widgets.size(); ++i) {
      QWidget* w = c.Widgets[i];
      w->move(left + c.Offsets[i], w->y());
      right = std::max(right, w->geometry().right() + 1);
    }
  }
  return right;
}
