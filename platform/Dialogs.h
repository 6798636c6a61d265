#pragma once
// The application's message boxes and its handling of failures.
//
// Every box is modal and carries the caption "Vanterra"; its standard
// buttons read in the language of the translation loaded at start-up.

#include <QString>

class QCoreApplication;
class QWidget;

// Loads Qt's own Japanese translation so standard buttons read in Japanese.
// Returns false when the translation is not installed.
bool LoadJapaneseTranslation(QCoreApplication& application);

// Shows the exception being handled in the error box (stop icon, OK, its
// ErrorBoxText) and returns, so the window carries on. Call it only from
// inside a catch block.
void ShowCurrentException(QWidget* parent);

// A Yes/No question without an icon, Yes the default; true for Yes.
bool AskYesNo(QWidget* parent, const QString& question);
