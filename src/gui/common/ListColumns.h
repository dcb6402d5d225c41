#pragma once

class QHeaderView;

namespace fotoloom {

// Columns that use the list's whole width: each column but the last is as wide as its
// widest text in sight, and the last visible one takes the rest, or more where its own
// texts in sight need it (the list then scrolls sideways). Only the rows in sight are
// measured, so that a long list costs no more than a short one.
void FitColumnsToContents(QHeaderView* header);

}  // namespace fotoloom
