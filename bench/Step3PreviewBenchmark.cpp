// Holding the Down key in the result list of step 3 through 30 photos of 18 megapixels
// (5184 x 3456), at a key repeat of 30 per second: the longest time the UI thread went
// without turning its event loop (a 1 ms timer measures the gaps), how many preview loads
// began, and how long after the last key the last photo was shown. Offscreen platform.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

#include "core/lists/ListEntry.h"
#include "gui/common/PhotoListModel.h"
#include "gui/run/ResultPreview.h"
#include "gui/window/TFormMain.h"
#include "support/FolderOfPhotos.h"

namespace {

constexpr int kPhotos = 30;
constexpr int kWidth = 5184;
constexpr int kHeight = 3456;
// At 33 ms between presses the key repeats about 30 times a second, so the 29 presses take roughly
// 29 × 33 = 957 ms.
constexpr int kRepeatMs = 33;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(".cache")));
  // The folder keeps its trailing slash, so file names are appended to it directly here and in the
  // entries below.
  const QString folder = home.filePath("photos") + '/';
  QDir().mkpath(folder);
  if (!fotoloom::bench::WriteDetailedPhoto(folder + "IMG_00.jpg", kWidth, kHeight)) return 1;
  // Photos 1 to 29 are hard links to IMG_00.jpg with two-digit names, so the data is written once
  // but each file decodes at full cost; a failed link ends the run with 1.
  for (int i = 1; i < kPhotos; ++i) {
    const QByteArray name =
        QFile::encodeName(folder + QString("IMG_%1.jpg").arg(i, 2, 10, QChar('0')));
    if (::link(QFile::encodeName(folder + "IMG_00.jpg").constData(), name.constData()) != 0)
      return 1;
  }
  // This one size serves both as every entry's size and as the kB figure in the report.
  const qint64 photo_bytes = QFileInfo(folder + "IMG_00.jpg").size();

  fotoloom::TFormMain form(home.filePath(".config/Fotoloom/"), {});
  form.show();
  QApplication::processEvents();
  form.findChild<QStackedWidget*>("Notebook1")->setCurrentIndex(1);
  form.SetTargetFolder(folder);
  auto* results = form.findChild<QTreeView*>("ListView3");
  std::vector<fotoloom::TListEntry> entries;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string name = QString("IMG_%1.jpg").arg(i, 2, 10, QChar('0')).toStdString();
    entries.push_back(
        fotoloom::FileEntry(folder.toStdString(), name, static_cast<uint64_t>(photo_bytes), "."));
  }
  qobject_cast<fotoloom::TPhotoListModel*>(results->model())->Append(entries);
  results->setFocus();
  // Selecting row 0 starts the first preview, which the three-second wait below lets finish.
  fotoloom::SelectOnly(results, 0);
  auto* preview = form.findChild<QLabel*>("Image322");
  auto* follower = results->findChild<fotoloom::TResultPreview*>();
  // Without a TResultPreview under the result list there is nothing to count, so the run fails.
  if (!follower) return 1;
  int loads = 0;
  QObject::connect(follower, &fotoloom::TResultPreview::LoadStarted, [&] { ++loads; });
  // Let the first photo show before the key goes down.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  // The count is reset after settling, so only loads started by the held key are reported.
  loads = 0;
  // The pixmap's cacheKey changes when a different picture is set, so comparing keys tells when a
  // new photo was shown.
  const qint64 shown_before = preview->pixmap().cacheKey();

  QElapsedTimer gap, clock;
  qint64 longest_gap = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout,
                   [&] { longest_gap = std::max(longest_gap, gap.restart()); });
  // The key held down: the window system repeats it as press and release pairs.
  int presses = 0;
  QTimer key;
  QObject::connect(&key, &QTimer::timeout, [&] {
    // Only the first press is a plain press; all later ones carry the auto-repeat flag, like a
    // held key.
    const bool repeat = presses > 0;
    QApplication::postEvent(
        results, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, repeat));
    QApplication::postEvent(
        results, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, {}, repeat));
    // It stops after kPhotos - 1 = 29 presses, which is enough to go from row 0 to row 29 when
    // each press moves one row.
    if (++presses == kPhotos - 1) key.stop();
  });
  gap.start();
  clock.start();
  beat.start(1);
  key.start(kRepeatMs);
  qint64 keys_done = -1;
  qint64 last_shown = -1;
  qint64 shown_key = shown_before;
  while (clock.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The end of the keys is noted on the first loop pass after the timer stops, so it can be off
    // by up to about 5 ms.
    if (keys_done < 0 && !key.isActive()) keys_done = clock.elapsed();
    // Each change moves last_shown forward, so it ends as the time the last new picture appeared.
    if (preview->pixmap().cacheKey() != shown_key) {
      shown_key = preview->pixmap().cacheKey();
      last_shown = clock.elapsed();
    }
    // After the last key, the loop waits 4 s for late loads, all within the overall 60 s limit.
    if (keys_done >= 0 && clock.elapsed() > keys_done + 4000) break;
  }
  // The exit code depends only on the list reaching the last row, not on any of the timings.
  const bool at_end = results->currentIndex().row() == kPhotos - 1;
  std::printf(
      "%d photos of %dx%d (%lld kB each), Down held at %d ms repeat for %lld ms: "
      "longest UI-thread gap %lld ms; %d preview loads began; last photo shown %lld ms "
      "after the last key%s\n",
      kPhotos, kWidth, kHeight, static_cast<long long>(photo_bytes / 1024), kRepeatMs,
      static_cast<long long>(keys_done), static_cast<long long>(longest_gap), loads,
      static_cast<long long>(last_shown - keys_done), at_end ? "" : " (NOT at the end)");
  return at_end ? 0 : 1;
}
