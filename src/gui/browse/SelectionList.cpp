/*
 * Manages the list of photos chosen for processing: adding them from the browser or by drag and
 * drop, removing them, and a delayed preview of the first selected photo. An add runs in m_adder's
 * job, which hands found entries back through Post and Ask. m_busy stays set from AddPaths until
 * EndAdd, and while it is set new adds, drops and preview loads are refused. For the preview, each
 * selection change increments m_selection_changes and restarts m_preview_timer. PreviewTick starts
 * at most one load per change count, and the timer stops once the current selection's photo has
 * loaded.
 */
#include "gui/browse/SelectionList.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/lists/FolderItems.h"
#include "core/lists/FolderScan.h"
#include "core/lists/PhotoExtensions.h"
#include "gui/browse/TFormMessage2.h"
#include "gui/browse/ThumbnailBrowser.h"
#include "gui/common/HandlerGuard.h"
#include "gui/common/Messages.h"
#include "gui/common/PhotoListModel.h"
#include "gui/common/PreviewLoader.h"

namespace fotoloom {
namespace {

// Folder (with its separator) and name of a path; a folder's path may end in separators.
std::pair<std::string, std::string> SplitPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing separators are dropped first. For example, "/a/b/" becomes "/a/b", which splits into
  // "/a/" and "b". A path without a slash gives an empty folder, and "/" gives an empty name;
  // AddOnWorker skips both.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

TSelectionList::TSelectionList(const TWidgets& widgets) : m_widgets(widgets) {
  QTreeView* list = m_widgets.list;
  // The list filter catches the Delete and Select All keys. Drag-and-drop events arrive at the
  // viewport, so it gets its own filter.
  list->installEventFilter(this);
  list->viewport()->installEventFilter(this);
  list->viewport()->setAcceptDrops(true);
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TSelectionList::SelectionChanged);
  // Wraps a member command so that, when clicked or triggered, it runs inside Guard with the list
  // as its widget.
  const auto guarded = [this](void (TSelectionList::*command)()) {
    return [this, command] { Guard(m_widgets.list, [&] { (this->*command)(); }); };
  };
  connect(m_widgets.remove, &QAbstractButton::clicked, this,
          guarded(&TSelectionList::RemoveSelection));
  connect(m_widgets.remove_all, &QAbstractButton::clicked, this,
          guarded(&TSelectionList::RemoveAll));
  connect(m_widgets.remove_item, &QAction::triggered, this,
          guarded(&TSelectionList::RemoveSelection));
  connect(m_widgets.remove_all_item, &QAction::triggered, this,
          guarded(&TSelectionList::RemoveAll));
  connect(m_widgets.add, &QAbstractButton::clicked, this, guarded(&TSelectionList::AddFromBrowser));
  connect(m_widgets.add_all, &QAbstractButton::clicked, this,
          guarded(&TSelectionList::AddAllFromBrowser));
  connect(m_widgets.add_item, &QAction::triggered, this, guarded(&TSelectionList::AddFromBrowser));
  connect(m_widgets.add_all_item, &QAction::triggered, this,
          guarded(&TSelectionList::AddAllFromBrowser));
  connect(m_widgets.open_folder_item, &QAction::triggered, this,
          guarded(&TSelectionList::OpenFolder));
  m_preview_timer.setObjectName(QStringLiteral("Timer1"));
  connect(&m_preview_timer, &QTimer::timeout, this, &TSelectionList::PreviewTick);
  // Ticking starts at once. PreviewTick returns early while no row is selected.
  m_preview_timer.start(10);
  UpdateStatus();
}

TSelectionList::~TSelectionList() = default;

const std::vector<TListEntry>& TSelectionList::Entries() const {
  return m_widgets.entries->Entries();
}

bool TSelectionList::AddPaths(const QStringList& paths) {
  // Refuses a second add while one runs; drops are already turned away earlier by eventFilter.
  if (m_busy) return false;
  m_busy = true;
  m_widgets.progress->setValue(0);
  m_widgets.progress->show();
  m_widgets.list->viewport()->setCursor(Qt::BusyCursor);
  std::vector<std::string> files;
  for (const QString& path : paths) files.push_back(path.toStdString());
  // The duplicate test sees the list as it stands now and every photo the add finds.
  TListedFiles listed(Entries());
  // Read from the locale here on the calling side and passed to the worker by value.
  const std::string decimal_separator = QLocale().decimalPoint().toStdString();
  m_adder.Start(
      [this, files = std::move(files), listed = std::move(listed),
       decimal_separator](const TBackgroundWork::TJob& job) mutable {
        AddOnWorker(job, files, std::move(listed), decimal_separator);
      },
      [this] { EndAdd(); });
  return true;
}

// Files are taken when their extension passes; folders are scanned once the folder question
// has been answered "OK", which holds for the rest of this add.
void TSelectionList::AddOnWorker(const TBackgroundWork::TJob& job,
                                 const std::vector<std::string>& paths, TListedFiles listed,
                                 const std::string& decimal_separator) {
  std::vector<TListEntry> files;
  // Posts the loose files gathered so far as one batch, then empties the vector for reuse. It
  // returns false once the job is cancelled.
  const auto send_files = [&] {
    if (!files.empty()) {
      // Captured by copy, because files is cleared right after posting.
      job.Post([this, files] { AppendFound(files, false); });
      files.clear();
    }
    return !job.Cancelled();
  };
  std::optional<bool> include_subfolders;
  for (const std::string& path : paths) {
    if (job.Cancelled()) break;
    const auto [folder, name] = SplitPath(path);
    // Paths with no folder part or no name cannot be read as a folder item and are skipped.
    if (folder.empty() || name.empty()) continue;
    const std::optional<TFolderItem> item = ReadFolderItem(folder, name);
    if (!item) continue;
    if (!item->is_folder) {
      // Names are collected through Post, so m_refused is only touched where ReportRefused reads
      // it.
      if (!ContainsPhotoExtension(name))
        job.Post([this, name] { m_refused << QString::fromStdString(name); });
      else if (listed.Insert(folder, name))
        files.push_back(FileEntry(folder, name, item->size, decimal_separator));
      continue;
    }
    // The loose files are sent before the folder question, so they appear in the list in the order
    // they were given.
    if (!send_files()) break;
    if (!include_subfolders) {
      // An empty answer is treated like Stop.
      const std::optional<TFolderAnswer> answer =
          job.Ask<TFolderAnswer>([this] { return TFormMessage2::Ask(m_widgets.list->window()); });
      // Stop ends the whole add. Skip passes over only this folder, and because include_subfolders
      // stays unset, the next folder asks again.
      if (!answer || answer->choice == TFolderAnswer::Stop) break;
      if (answer->choice == TFolderAnswer::Skip) continue;
      // From here the answer's subfolder choice holds for every later folder in this add, without
      // asking again.
      include_subfolders = answer->include_subfolders;
    }
    bool going = true;
    ScanFolder(folder + name + '/', *include_subfolders, decimal_separator, listed,
               [&](std::vector<TListEntry> photos) {
                 // One batch at a time: the window appends it and turns its event loop
                 // before the next one comes, so a folder of thousands never freezes it.
                 if (!photos.empty()) {
                   // Ask yields no value when the answer does not come back. going then turns
                   // false, which ends the scan and, after it, the loop over paths.
                   going = job.Ask<bool>([this, photos] {
                                AppendFound(photos, true);
                                return true;
                              })
                               .has_value();
                 }
                 return going && !job.Cancelled();
               });
    if (!going) break;
  }
  // Also runs after a break, so files gathered before a stop or cancel still reach the list.
  send_files();
}

void TSelectionList::AppendFound(const std::vector<TListEntry>& photos, bool from_scan) {
  m_widgets.entries->Append(photos);
  if (from_scan) {
    // The bar only shows that the scan goes on: it starts again when full.
    QProgressBar* bar = m_widgets.progress;
    // The value wraps from the maximum to 1. For example, with a maximum of 100 and a value of 99,
    // a batch of 3 steps it to 100, then 1, then 2.
    int value = bar->value();
    for (size_t i = 0; i < photos.size(); ++i) value = value >= bar->maximum() ? 1 : value + 1;
    bar->setValue(value);
  }
  UpdateStatus();
}

// m_busy is cleared before AddFinished is emitted, so its handlers can start another add. The
// refused files are reported last.
void TSelectionList::EndAdd() {
  m_widgets.progress->hide();
  m_widgets.list->viewport()->unsetCursor();
  m_busy = false;
  UpdateStatus();
  emit AddFinished();
  ReportRefused();
}

void TSelectionList::ReportRefused() {
  if (m_refused.isEmpty()) return;
  // For example, 13 refused names show the first ten followed by a line counting the other 3.
  constexpr qsizetype kNamesShown = 10;
  QString names = QStringList(m_refused.mid(0, kNamesShown)).join('\n');
  if (m_refused.size() > kNamesShown)
    names += QStringLiteral("\n... en nog %1 andere").arg(m_refused.size() - kNamesShown);
  const QString text =
      (m_refused.size() == 1
           ? QStringLiteral("Dit bestand is niet toegevoegd, want het is geen foto")
           : QStringLiteral("Deze bestanden zijn niet toegevoegd, want het zijn "
                            "geen foto's")) +
      QStringLiteral(
          " die Fotoloom kan lezen (JPG, PNG, GIF, BMP, HEIC, HEIF, AVIF, WebP of "
          "TIFF):\n\n") +
      names;
  // Cleared before the dialog opens, so the next add collects its own names.
  m_refused.clear();
  ShowMessage(m_widgets.list->window(), MessageType::Information, text, MessageButtons::Ok);
}

void TSelectionList::AddFromBrowser() {
  AddPaths(m_widgets.browser->SelectedPaths());
}

void TSelectionList::AddAllFromBrowser() {
  // Selects everything in the browser and then adds its selection, which is now all of it.
  m_widgets.browser->SelectAll();
  AddFromBrowser();
}

void TSelectionList::RemoveSelection() {
  QTreeView* list = m_widgets.list;
  TPhotoListModel& entries = *m_widgets.entries;
  const QList<int> selected = SelectedRows(list);
  if (!selected.isEmpty()) {
    {
      // The selection changes with every row deleted; no preview is loaded meanwhile.
      const bool was_busy = std::exchange(m_busy, true);
      entries.RemoveRows(selected);
      m_busy = was_busy;
    }
    // Selects the row that now stands where the first removed row was, or the last row. For
    // example, removing rows 2 and 3 of five leaves three rows and selects row 2.
    if (entries.Count() > 0) SelectOnly(list, std::min(selected.first(), entries.Count() - 1));
    list->setFocus();
  }
  UpdateStatus();
  // Once the list is empty, step two and the preview panel are hidden.
  if (entries.Count() == 0) HideStepTwo();
}

void TSelectionList::RemoveAll() {
  m_widgets.entries->Clear();
  UpdateStatus();
  HideStepTwo();
}

void TSelectionList::SelectionChanged() {
  m_widgets.preview_panel->show();
  // The counter tells one selection from the next. The timer waits Photodelay milliseconds so that
  // rapid changes load no preview until the selection settles.
  ++m_selection_changes;
  m_preview_timer.start(m_widgets.settings->Photodelay);
}

const TListEntry* TSelectionList::FirstSelected() const {
  const int row = FirstSelectedRow(m_widgets.list);
  return row < 0 ? nullptr : &m_widgets.entries->Entry(row);
}

// Holding cancels running loads and notes the change count. On release, the timer is stopped if
// the selection has not changed since, so no new load starts. If it has changed, the timer runs on
// and PreviewTick loads the new selection.
void TSelectionList::HoldPreview(bool held) {
  m_preview_held = held;
  if (held) {
    CancelPreviewLoads(m_widgets.preview);
    m_loading_for = -1;
    m_changes_at_hold = m_selection_changes;
  } else if (m_changes_at_hold == m_selection_changes) {
    m_preview_timer.stop();
  }
}

// A photo that cannot be read is tried again at the next tick; the old picture stays.
void TSelectionList::PreviewTick() {
  // When m_loading_for equals the current count, a load for this selection is already under way.
  if (m_busy || m_preview_held || m_loading_for == m_selection_changes) return;
  const TListEntry* entry = FirstSelected();
  if (!entry) return;
  const std::string file = entry->File();
  std::error_code error;
  // Returns without marking a load, so the next tick checks the file again.
  if (!std::filesystem::exists(file, error)) return;
  m_loading_for = m_selection_changes;
  LoadPreview(m_widgets.preview, file, Qt::SmoothTransformation,
              [self = QPointer(this), change = m_selection_changes](bool loaded) {
                if (!self) return;
                self->m_loading_for = -1;
                // The timer stops only when the load succeeded for the current selection. A failed
                // load, or one for an older selection, clears m_loading_for so the next tick tries
                // again.
                if (loaded && change == self->m_selection_changes) self->m_preview_timer.stop();
              });
}

void TSelectionList::OpenFolder() {
  if (const TListEntry* entry = FirstSelected())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(entry->folder)));
}

void TSelectionList::UpdateStatus() {
  // The photo count fills the %d.
  m_widgets.status->setText(
      FormatMessage(QStringLiteral("Aantal foto's geselecteerd: %d"), m_widgets.entries->Count()));
}

void TSelectionList::HideStepTwo() {
  m_widgets.steps->setTabVisible(m_widgets.steps->indexOf(m_widgets.step2), false);
  m_widgets.preview_panel->hide();
}

bool TSelectionList::eventFilter(QObject* watched, QEvent* event) {
  // Delete with no modifier removes the selected rows. Returning true keeps the view from handling
  // the key as well.
  if (watched == m_widgets.list && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    Guard(m_widgets.list, [this] { RemoveSelection(); });
    return true;
  }
  // The standard Select All key selects every row of the list.
  if (watched == m_widgets.list && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    m_widgets.list->selectAll();
    return true;
  }
  if (watched != m_widgets.list->viewport()) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // While an add runs, or when the data holds no URLs, the drag is refused. Returning true
      // keeps the viewport from handling it.
      if (m_busy || !drop->mimeData()->hasUrls()) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Enter and move events only need accepting; the add starts only on the drop.
      if (event->type() != QEvent::Drop) return true;
      QStringList paths;
      // Only local files are added; other URLs are left out.
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
      // The folder question comes later, from the add: the file manager is not kept waiting.
      Guard(m_widgets.list, [&] { AddPaths(paths); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace fotoloom
