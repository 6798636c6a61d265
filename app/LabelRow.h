#pragma once
// Keeps a line of labels that size themselves to their text from running into
// one another. Each column of the line (one label, or labels stacked one over
// another) has a home left, where the layout puts it. A column stays at its
// home left while it clears the column before it by Gap pixels; where the text
// before it has grown past that room, it and every column after it move right
// just enough. Labels within a column keep their offsets from its left.
//
// REQUIRES: the columns listed left to right, each label already sized to its
// text (QLabel::adjustSize), all of them children of one panel.

#include <QWidget>
#include <vector>

class TLabelRow {
 public:
  // Least room between the text of one column and the next.
  static constexpr int Gap = 6;

  // Adds a column of the widgets in `column`, its home left their least left
  // as laid out now.
  void AddColumn(std::vector<QWidget*> column);

  // Moves the columns as said above; returns the right edge of the line.
  int Place() const;

 private:
  struct TColumn {
    std::vector<QWidget*> Widgets;
    std::vector<int> Offsets;
    int HomeLeft;
  };
  std::vector<TColumn> FColumns;
};
