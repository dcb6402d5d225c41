#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "gui/common/BackgroundWork.h"
#include "gui/support/GuiTestMain.h"

namespace fotoloom {
namespace {

// Counts the deliveries that reach a receiver's post box.
class DeliveryCounter : public QObject {
 public:
  int deliveries = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++deliveries;
    return QObject::eventFilter(watched, event);
  }
};

// Keeps the window's thread busy until `done` holds (at most 20 s).
void BusyUntil(const std::atomic<bool>& done) {
  for (int waited = 0; !done && waited < 20000; waited += 5) QThread::msleep(5);
}

}  // namespace

class BackgroundWorkTest : public QObject {
  Q_OBJECT

 private slots:
  // What the work posts while the window's thread is busy comes in one delivery, in the
  // order posted, and its result after it.
  void postsWhileTheWindowIsBusyComeInOneDeliveryInOrder() {
    QObject receiver;
    TBackgroundWork work(&receiver);
    DeliveryCounter counter;
    receiver.findChild<TPostBox*>()->installEventFilter(&counter);
    QStringList calls;
    std::atomic<bool> posted{false};
    bool done = false;
    work.Start(
        [&](const TBackgroundWork::TJob& job) {
          for (int i = 0; i < 50; ++i) job.Post([&calls, i] { calls << QString::number(i); });
          posted = true;
        },
        [&] { done = true; });
    BusyUntil(posted);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);

    QStringList expected;
    for (int i = 0; i < 50; ++i) expected << QString::number(i);
    QCOMPARE(calls, expected);
    QVERIFY2(counter.deliveries <= 2, qPrintable(QString::number(counter.deliveries)));
  }

  // A question among the calls of one delivery turns the event loop while it is open; what
  // comes meanwhile runs there, after the calls that came before it.
  void callsDuringAQuestionKeepTheirOrder() {
    QObject receiver;
    TBackgroundWork work(&receiver, 2);
    QStringList calls;
    std::atomic<bool> asking{false}, second_posted{false}, question_open{false};
    work.Start(
        [&](const TBackgroundWork::TJob& job) {
          job.Post([&calls] { calls << "before"; });
          asking = true;
          job.Ask<bool>([&] {
            calls << "question";
            question_open = true;
            QEventLoop loop;
            QTimer poll;
            connect(&poll, &QTimer::timeout, &loop, [&] {
              if (calls.contains("during")) loop.quit();
            });
            poll.start(5);
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            calls << "answered";
            return true;
          });
        },
        [] {});
    work.Start(
        [&](const TBackgroundWork::TJob& job) {
          BusyUntil(asking);
          QThread::msleep(50);  // the question is on its way
          job.Post([&calls] { calls << "queued behind the question"; });
          second_posted = true;
          BusyUntil(question_open);
          job.Post([&calls] { calls << "during"; });
        },
        [] {});
    BusyUntil(second_posted);
    QTRY_VERIFY_WITH_TIMEOUT(calls.contains("answered"), 20000);

    QCOMPARE(calls, QStringList({"before", "question", "queued behind the question", "during",
                                 "answered"}));
  }
};

}  // namespace fotoloom

FOTOLOOM_GUI_TEST_MAIN(fotoloom::BackgroundWorkTest)
#include "BackgroundWorkTest.moc"
