#pragma once

#include <QString>

class QDateTime;
class QFileDialog;

namespace fotoloom {

// A date and time as the program shows them, in numbers: "11-12-2026 14:05".
QString DutchDateTime(const QDateTime& moment);

// Makes `dialog` Qt's own file dialog (the same on every desktop, and Dutch) and shows the
// files' dates in its details view as DutchDateTime does, instead of in the system's
// language ("11 Dec"). Call it before the dialog shows.
void ShowDatesInDutch(QFileDialog* dialog);

}  // namespace fotoloom
