#include "gui/common/ListColumns.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace fotoloom {
namespace {

// The widest text of `column` in the rows in sight (the lists are flat: one row per line).
int TextsInSightWidth(const QAbstractItemView* view, int column) {
  const QAbstractItemModel* model = view->model();
  const int rows = model->rowCount();
  if (rows == 0) return 0;
  const QModelIndex top = view->indexAt(QPoint(0, 0));
  const QModelIndex bottom = view->indexAt(QPoint(0, view->viewport()->height() - 1));
  const int first = top.isValid() ? top.row() : 0;
  const int last = bottom.isValid() ? bottom.row() : rows - 1;
  int widest = 0;
  for (int row = first; row <= last; ++row)
    widest = std::max(widest, view->sizeHintForIndex(model->index(row, column)).width());
  return widest;
}

// The last visible column fills the room the others leave, but is never narrower than its
// caption and its texts in sight: where the room is too small, the list scrolls sideways.
void FitLastColumn(QHeaderView* header) {
  int last = -1;
  for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual) {
    if (!header->isSectionHidden(header->logicalIndex(visual))) last = header->logicalIndex(visual);
  }
  auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget());
  if (last < 0 || !view) return;
  const int needed = std::max(TextsInSightWidth(view, last), header->sectionSizeHint(last));
  const int others = header->length() - header->sectionSize(last);
  const bool room = others + needed <= header->viewport()->width();
  if (room == header->stretchLastSection() && (room || header->sectionSize(last) == needed)) return;
  // Switched off and on again, the stretch sizes the column to the room at once.
  header->setStretchLastSection(false);
  if (room)
    header->setStretchLastSection(true);
  else
    header->resizeSection(last, needed);
}

// Fits the last column again whenever the list's width, or the rows in sight, change.
class LastColumnWatch : public QObject {
 public:
  explicit LastColumnWatch(QHeaderView* header) : QObject(header), m_header(header) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) FitLastColumn(m_header);
    return false;
  }

 private:
  QHeaderView* m_header;
};

}  // namespace

void FitColumnsToContents(QHeaderView* header) {
  // The user may still drag a column wider or narrower; the next change of the list fits
  // them again. Fitted once per burst of changes, not per added row: a list that grows by
  // thousands of rows would otherwise measure its texts thousands of times.
  header->setSectionResizeMode(QHeaderView::Interactive);
  // Only the rows in sight are measured, however long the list.
  header->setResizeContentsPrecision(0);
  // The stretch goes to the last visible column, past a hidden one.
  header->setStretchLastSection(true);
  auto* fit = new QTimer(header);
  fit->setSingleShot(true);
  fit->setInterval(50);
  const auto fit_now = [header] {
    header->resizeSections(QHeaderView::ResizeToContents);
    // That sized the last column to its texts too; it stretches again at once, so that no
    // one sees the list with free room at its right.
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
    FitLastColumn(header);
  };
  QObject::connect(fit, &QTimer::timeout, header, fit_now);
  // The first change of a burst is fitted at once, so that a short list looks right from
  // the start; the rest once the burst is over.
  const auto refit = [fit, fit_now] {
    if (!fit->isActive()) fit_now();
    fit->start();
  };
  QAbstractItemModel* model = header->model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, refit);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, fit, refit);
  QObject::connect(model, &QAbstractItemModel::modelReset, fit, refit);
  QObject::connect(model, &QAbstractItemModel::dataChanged, fit, refit);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, fit, refit);
  fit->start();
  if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget())) {
    view->viewport()->installEventFilter(new LastColumnWatch(header));
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, header,
                     [header] { FitLastColumn(header); });
  }
}

}  // namespace fotoloom
