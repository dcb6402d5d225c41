// The window with 10 000 small photos (64x48) and with 30 of 24 megapixels (6000x4000): for
// each thing the user does with them, the longest time the UI thread went without turning
// its event loop (a 5 ms timer measures the gaps) from the click until the work is shown.
// Adding the folder, starting the run with "Ja" until the last result is listed, checking
// every result, renaming one, listing them in the export window, looking them up for a
// mail, removing them all, opening them again one file at a time.
// Offscreen platform. Usage: fotoloom_window_gaps_benchmark [small-count]
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include "gui/browse/SelectionList.h"
#include "gui/browse/TFormMessage2.h"
#include "gui/common/Messages.h"
#include "gui/common/PhotoListModel.h"
#include "gui/publish/TFormExport.h"
#include "gui/publish/TFormInstellingen.h"
#include "gui/run/RunController.h"
#include "gui/window/TFormMain.h"
#include "support/FolderOfPhotos.h"

namespace {

using fotoloom::MessageAnswer;

// Times each event the UI thread handles at the top level and keeps the slowest, to tell
// where a long gap went.
class TTimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (m_depth > 0 && event->type() == QEvent::Paint) {
      QElapsedTimer paint;
      paint.start();
      QString name =
          QString("%1 %2").arg(receiver->metaObject()->className(), receiver->objectName());
      if (const QObject* parent = receiver->parent())
        name += QString(" of %1 %2").arg(parent->metaObject()->className(), parent->objectName());
      const bool handled = QApplication::notify(receiver, event);
      if (paint.elapsed() > m_slowest_paint) {
        m_slowest_paint = paint.elapsed();
        m_slowest_paint_name = name;
      }
      return handled;
    }
    if (m_depth > 0) return QApplication::notify(receiver, event);
    ++m_depth;
    QElapsedTimer clock;
    clock.start();
    const int type = event->type();
    const QString name =
        QString("%1 %2").arg(receiver->metaObject()->className(), receiver->objectName());
    const bool handled = QApplication::notify(receiver, event);
    if (clock.elapsed() > m_slowest) {
      m_slowest = clock.elapsed();
      m_slowest_name = QString("%1 (event %2)").arg(name).arg(type);
    }
    --m_depth;
    return handled;
  }
  void Restart() {
    m_slowest_paint = 0;
    m_slowest = 0;
    m_slowest_name.clear();
  }
  QString Slowest() const {
    return QString("%1 ms in %2; slowest paint %3 ms in %4")
        .arg(m_slowest)
        .arg(m_slowest_name)
        .arg(m_slowest_paint)
        .arg(m_slowest_paint_name);
  }

 private:
  int m_depth = 0;
  qint64 m_slowest = 0;
  QString m_slowest_name;
  qint64 m_slowest_paint = 0;
  QString m_slowest_paint_name;
};

TTimedApplication* App() {
  return static_cast<TTimedApplication*>(QCoreApplication::instance());
}

// The processor time the UI thread has used, in milliseconds: a gap much longer than the
// thread's own work is time the thread waited for a processor.
qint64 UiThreadMs() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<qint64>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

// How long the UI thread has waited, ready to run, for a processor, in milliseconds (Linux
// scheduler statistics; 0 where they are missing).
qint64 UiThreadWaitedMs() {
  QFile stats("/proc/thread-self/schedstat");
  if (!stats.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stats.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() / 1000000 : 0;
}

// The longest gap between the beats of a 5 ms timer since the last Restart.
class TGapMeter {
 public:
  TGapMeter() {
    QObject::connect(&m_beat, &QTimer::timeout,
                     [this] { m_longest = std::max(m_longest, m_gap.restart()); });
    m_gap.start();
    m_beat.start(5);
  }
  void Restart() {
    App()->Restart();
    m_longest = 0;
    m_gap.restart();
    m_clock.restart();
    m_busy_from = UiThreadMs();
    m_waited_from = UiThreadWaitedMs();
  }
  qint64 Busy() const { return UiThreadMs() - m_busy_from; }
  qint64 Waited() const { return UiThreadWaitedMs() - m_waited_from; }
  qint64 Longest() const { return m_longest; }
  qint64 Elapsed() const { return m_clock.elapsed(); }

 private:
  QTimer m_beat;
  QElapsedTimer m_gap;
  QElapsedTimer m_clock;
  qint64 m_longest = 0;
  qint64 m_busy_from = 0;
  qint64 m_waited_from = 0;
};

// Answers every message box with Yes (or OK); the question that starts what is measured
// restarts the meter, as the click on "Ja" does.
class TSayYes : public fotoloom::MessagePresenter {
 public:
  TSayYes(TGapMeter& meter, QString question) : m_meter(meter), m_question(std::move(question)) {
    fotoloom::InstallMessagePresenter(this);
  }
  ~TSayYes() override { fotoloom::InstallMessagePresenter(nullptr); }
  MessageAnswer Present(QWidget*, const fotoloom::MessageRequest& request) override {
    if (request.text.startsWith(m_question)) m_meter.Restart();
    return request.buttons == fotoloom::MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }

 private:
  TGapMeter& m_meter;
  QString m_question;
};

const QString kRunQuestion = QStringLiteral("Wilt u nu alle geselecteerde");

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 600000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the beat wakes it
    if (clock.elapsed() > timeout_ms) return false;
  }
  return true;
}

// Lets the window settle: layouts, fitted columns, previews.
void Settle(int ms = 300) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Report(const char* what, int photos, const TGapMeter& meter) {
  std::printf(
      "%-34s %6d photos: longest UI-thread gap %4lld ms (took %lld ms, UI thread busy %lld ms, "
      "waiting for a processor %lld ms; slowest event %s)\n",
      what, photos, static_cast<long long>(meter.Longest()),
      static_cast<long long>(meter.Elapsed()), static_cast<long long>(meter.Busy()),
      static_cast<long long>(meter.Waited()), qPrintable(App()->Slowest()));
  std::fflush(stdout);
}

// Runs a modal window's part from a timer while the click that opens it waits in exec.
void WhenModalShows(const std::function<bool(QWidget*)>& act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    poll->stop();  // the part may turn the event loop itself
    if (act(modal))
      poll->deleteLater();
    else
      poll->start();
  });
  poll->start(1);
}

class TSession {
 public:
  TSession(const QString& home, const QString& folder, int photos)
      : m_form(home + "/.config/Fotoloom/", {}), m_folder(folder), m_photos(photos) {
    m_form.show();
    Settle();  // the first paint is the window's start, not part of what is measured
    m_selection = m_form.findChild<QTreeView*>("ListView1");
    m_results = m_form.findChild<QTreeView*>("ListView3");
  }

  bool Add() {
    // The folder question is answered with OK as soon as it shows.
    WhenModalShows([](QWidget* modal) {
      auto* question = qobject_cast<fotoloom::TFormMessage2*>(modal);
      if (question) question->findChild<QPushButton*>("btnOK")->click();
      return question != nullptr;
    });
    m_meter.Restart();
    m_form.SelectionList().AddPaths({m_folder});
    if (!WaitFor([&] {
          return m_selection->model()->rowCount() == m_photos && !m_form.SelectionList().Busy();
        }))
      return false;
    Report("adding the folder", m_photos, m_meter);
    Settle();
    return true;
  }

  bool Run(const QString& target) {
    Click("btnNext");  // to step 2
    Settle();
    m_form.findChild<QRadioButton*>("RadioTargetMap")->click();
    m_form.findChild<QLineEdit*>("editExportMap")->setText(target + "/");
    m_form.findChild<QLineEdit*>("editNormalBreedte")->setText("32");
    m_form.findChild<QLineEdit*>("editNormalHoogte")->setText("24");
    fotoloom::TRunController& run = m_form.ConversionRun();
    bool ended = false;
    const auto connection =
        QObject::connect(&run, &fotoloom::TRunController::RunEnded, [&ended] { ended = true; });
    {
      TSayYes yes(m_meter, kRunQuestion);
      Click("btnNext");  // the confirmation's "Ja" restarts the meter
      std::printf("  (the click's own share after \"Ja\": %lld ms)\n",
                  static_cast<long long>(m_meter.Elapsed()));
      if (!WaitFor([&] { return ended; })) return false;
    }
    QObject::disconnect(connection);
    Report("run from \"Ja\" to the last result", m_results->model()->rowCount(), m_meter);
    Settle();
    return m_results->model()->rowCount() == m_photos;
  }

  void CheckAll() {
    Trigger("Alleregelsuitvinken1");
    Settle();
    m_meter.Restart();
    Trigger("Alleregelsaanvinken1");
    Settle(100);
    Report("checking all results", m_photos, m_meter);
  }

  void Rename() {
    fotoloom::SelectOnly(m_results, m_photos / 2);
    Settle();
    WhenModalShows([this](QWidget* modal) {
      auto* ask = qobject_cast<QInputDialog*>(modal);
      if (!ask) return false;
      ask->setTextValue("hernoemd.jpg");
      m_meter.Restart();  // from the click on OK
      ask->accept();
      return true;
    });
    Trigger("Bestandsnaamwijzigen1");
    Settle(100);
    Report("renaming one result", m_photos, m_meter);
  }

  void Export() {
    WhenModalShows([this](QWidget* modal) {
      auto* window = qobject_cast<fotoloom::TFormExport*>(modal);
      if (!window) return false;
      m_meter.Restart();
      window->findChild<QPushButton*>("Button1")->click();
      Settle(100);
      Report("listing the results for export", m_photos, m_meter);
      window->findChild<QPushButton*>("btnClose")->click();
      return true;
    });
    Trigger("Fotosexporteren1");
  }

  // From "Ja" to the mail's page: the checked photos are looked up on disk first.
  bool Mail() {
    bool shown = false;
    WhenModalShows([this, &shown](QWidget* modal) {
      if (!qobject_cast<fotoloom::TFormInstellingen*>(modal)) return false;
      Report("mail: checked photos looked up", m_photos, m_meter);
      shown = true;
      modal->findChild<QPushButton*>("btnClose")->click();
      return true;
    });
    TSayYes yes(m_meter, QStringLiteral("Wilt u nu alle aangevinkte"));
    m_form.findChild<QPushButton*>("btnMailen")->click();
    return WaitFor([&] { return shown && !m_form.Busy(); }, 60000);
  }

  // The photos one by one, as a command line or a later start of the program hands them over.
  bool OpenFiles() {
    if (m_selection->model()->rowCount() != 0) return false;  // the removal went wrong
    QStringList files;
    for (int i = 0; i < m_photos; ++i)
      files << m_folder + QString("/IMG_%1.jpg").arg(i, 5, 10, QChar('0'));
    m_meter.Restart();
    m_form.OpenFiles(files);
    if (!WaitFor([&] {
          return m_selection->model()->rowCount() == m_photos && !m_form.SelectionList().Busy();
        }))
      return false;
    Report("opening the photos as files", m_photos, m_meter);
    return true;
  }

  void RemoveAll() {
    Click("btnNext");  // "Opnieuw beginnen": back to step 1
    Settle();
    m_meter.Restart();
    m_form.findChild<QAction*>("acAllesVerwijderen")->trigger();
    Settle(100);
    Report("removing them all", m_photos, m_meter);
  }

 private:
  void Click(const char* name) {
    TSayYes yes(m_meter, kRunQuestion);
    m_form.findChild<QPushButton*>(name)->click();
  }
  void Trigger(const char* name) { m_form.findChild<QAction*>(name)->trigger(); }

  fotoloom::TFormMain m_form;
  QString m_folder;
  int m_photos;
  QTreeView* m_selection;
  QTreeView* m_results;
  TGapMeter m_meter;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TTimedApplication app(argc, argv);
  const int small_photos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  constexpr int kLargePhotos = 30;
  QTemporaryDir home;
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
  const QString small = home.filePath("small");
  const QString large = home.filePath("large");
  for (const QString& folder :
       {small, large, home.filePath("out-small"), home.filePath("out-large")})
    QDir().mkpath(folder);
  if (!fotoloom::bench::WriteFirstPhoto(small) ||
      !fotoloom::bench::LinkPhotos(small, 1, small_photos) ||
      !fotoloom::bench::WriteDetailedPhoto(large + "/IMG_00000.jpg", 6000, 4000) ||
      !fotoloom::bench::LinkPhotos(large, 1, kLargePhotos))
    return 1;

  {
    TSession session(home.path(), small, small_photos);
    if (!session.Add() || !session.Run(home.filePath("out-small"))) return 1;
    session.CheckAll();
    session.Rename();
    session.Export();
    if (!session.Mail()) return 1;
    session.RemoveAll();
    if (!session.OpenFiles()) return 1;
  }
  {
    TSession session(home.path(), large, kLargePhotos);
    if (!session.Add() || !session.Run(home.filePath("out-large"))) return 1;
  }
  return 0;
}
