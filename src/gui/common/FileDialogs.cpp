#include "gui/common/FileDialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

#include "gui/common/DutchLanguage.h"

namespace fotoloom {
namespace {

// The file dialog's own model, with the date column in our form.
class DutchDatesModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    // The columns of the file system model: name, size, type, date modified.
    constexpr int kDateColumn = 3;
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && index.column() == kDateColumn && files)
      return DutchDateTime(files->lastModified(mapToSource(index)));
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

QString DutchDateTime(const QDateTime& moment) {
  return DutchLocale().toString(moment, QStringLiteral("dd-MM-yyyy HH:mm"));
}

void ShowDatesInDutch(QFileDialog* dialog) {
  // A proxy model takes only in Qt's own dialog, not in the desktop's.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new DutchDatesModel(dialog));
}

}  // namespace fotoloom
