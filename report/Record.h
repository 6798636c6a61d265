#pragma once
// The record of an assessment for the report: one JSON object per taxon, on
// one line (JSON Lines), with everything an assessor needs to show how the
// category came about: the row as read and where it was read, the program and
// its random streams, the horizons, every probability with its bounds, the
// category with its range and what decided it, the warnings, who listed it
// (the program, or the assessor with the reason), the change since the list
// before, and the assessor's own columns.

#include <string>

#include "assess/Taxon.h"

struct TRecordContext {
  std::string Source;   // the input file as named, or "<stdin>"
  std::string Version;  // the program's
  bool CategoryFromMonteCarlo = false;
};

// One line of JSON, without the line break. Text that is not valid UTF-8 is
// written with U+FFFD in place of the bytes that are not.
std::string AssessmentRecord(const TTaxon& taxon, const TAssessment& assessment, const TRecordContext& context);
