/*
 * Exercises the progress window against a TRunGate that the test shares with it. Each test gets a
 * fresh owner widget and window from init. It drives the window's public methods, then reads the
 * label, log, bar and button back by object name. Message boxes are answered in order by a
 * test::ScriptedMessages, which also records each question it was asked. The gate's Cancelled flag
 * shows whether a stop took effect.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>

#include "gui/run/TFormProgress.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/ScriptedMessages.h"

namespace fotoloom {

class ProgressWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The gate is reset before the new window is built, so a cancel left by the previous test cannot
  // carry over into this one.
  void init() {
    m_gate.Reset();
    m_owner = std::make_unique<QWidget>();
    m_owner->show();
    // Parenting the window to m_owner lets cleanup destroy both through the one owner.
    m_progress = new TFormProgress(m_gate, m_owner.get());
    m_progress->show();
  }
  // Deleting the owner deletes its child window too, so m_progress points at a deleted object
  // until the next init replaces it.
  void cleanup() { m_owner.reset(); }

  void isASmallToolWindowOnTop() {
    QCOMPARE(m_progress->windowTitle(), QString("Voortgang"));
    QCOMPARE(m_progress->size(), QSize(589, 350));
    const Qt::WindowFlags flags = m_progress->windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Without a close button the window is closed only through its own button or the window
    // manager, which closingAsksTheStopQuestionWhileTheRunGoesOn covers.
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(Status()->text().isEmpty());
    QVERIFY(Log()->isReadOnly());
    QCOMPARE(Log()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(Button()->text(), QString("Stoppen"));
  }

  void statusLinesGoToTheLabelAndTheLog() {
    // WriteStatus feeds both the label and the log, AppendLog only the log; the log joins lines
    // with newlines and has none after the last.
    m_progress->WriteStatus("Bezig met foto 1 van 2: /foto/a.jpg");
    m_progress->AppendLog("alleen in het log");
    m_progress->WriteStatus("Converteren is voltooid!");
    QCOMPARE(Status()->text(), QString("Converteren is voltooid!"));
    QCOMPARE(Log()->toPlainText(), QString("Bezig met foto 1 van 2: /foto/a.jpg\n"
                                           "alleen in het log\n"
                                           "Converteren is voltooid!"));
    m_progress->ClearLog();
    QVERIFY(Log()->toPlainText().isEmpty());
  }

  void barStepsUpToItsMaximum() {
    m_progress->SetMaximum(3);
    m_progress->SetPosition(0);
    // Steps of 2 against a maximum of 3: the first StepIt goes from 0 to 2, the second would reach
    // 4 but stops at 3.
    m_progress->SetStep(2);
    m_progress->StepIt();
    QCOMPARE(Bar()->value(), 2);
    m_progress->StepIt();
    QCOMPARE(Bar()->value(), 3);
    QCOMPARE(Bar()->maximum(), 3);
  }

  // The news of several photos at once: their lines in order, the last in the label, and the
  // bar stepped once per photo, no further than its maximum.
  void severalPhotosAtOnce() {
    m_progress->SetMaximum(5);
    m_progress->SetPosition(0);
    m_progress->WriteStatus("Bezig met foto 1 van 5: /foto/a.jpg");
    m_progress->Report(
        {"Bezig met foto 2 van 5: /foto/b.jpg", "Bezig met foto 3 van 5: /foto/c.jpg"}, 3);
    QCOMPARE(Status()->text(), QString("Bezig met foto 3 van 5: /foto/c.jpg"));
    QCOMPARE(Log()->toPlainText(), QString("Bezig met foto 1 van 5: /foto/a.jpg\n"
                                           "Bezig met foto 2 van 5: /foto/b.jpg\n"
                                           "Bezig met foto 3 van 5: /foto/c.jpg"));
    QCOMPARE(Bar()->value(), 3);
    m_progress->Report({}, 4);  // steps without lines leave the label alone
    // The count is a number of steps at the default size: 0 + 3 gave 3, and 3 + 4 would give 7,
    // held at the maximum of 5.
    QCOMPARE(Bar()->value(), 5);
    QCOMPARE(Status()->text(), QString("Bezig met foto 3 van 5: /foto/c.jpg"));
  }

  void stopButton_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("caption_after");
    QTest::addColumn<bool>("visible_after");
    // Only the "Stoppen" caption asks the question; Yes cancels the gate and turns the caption to
    // "OK" while the window stays shown. No, or closing the question, changes nothing. Any other
    // caption hides the window without asking.
    QTest::newRow("stop, yes") << "Stoppen" << QList{MessageAnswer::Yes} << 1 << true << "OK"
                               << true;
    QTest::newRow("stop, no") << "Stoppen" << QList{MessageAnswer::No} << 1 << false << "Stoppen"
                              << true;
    QTest::newRow("stop, question closed")
        << "Stoppen" << QList{MessageAnswer::Cancel} << 1 << false << "Stoppen" << true;
    QTest::newRow("ok hides") << "OK" << QList<MessageAnswer>{} << 0 << false << "OK" << false;
    QTest::newRow("any other caption hides")
        << "Sluiten" << QList<MessageAnswer>{} << 0 << false << "Sluiten" << false;
  }
  void stopButton() {
    QFETCH(QString, caption);
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, cancelled);
    QFETCH(QString, caption_after);
    QFETCH(bool, visible_after);
    m_progress->SetButtonCaption(caption);
    // The scripted answers must exist before the click, because the question is asked during it.
    test::ScriptedMessages messages(answers);
    Button()->click();
    QCOMPARE(messages.asked.size(), questions);
    if (questions > 0) {
      QVERIFY(messages.asked[0].type == MessageType::Warning);
      QCOMPARE(messages.asked[0].text, QString("Weet u zeker dat u nu wilt stoppen met resizen?"));
      QVERIFY(messages.asked[0].buttons == MessageButtons::YesNo);
    }
    QCOMPARE(m_gate.Cancelled(), cancelled);
    QCOMPARE(Button()->text(), caption_after);
    QCOMPARE(m_progress->isVisible(), visible_after);
  }

  // The window manager can close it all the same; while the run can still be stopped that
  // is the stop question, not a hidden window.
  void closingAsksTheStopQuestionWhileTheRunGoesOn() {
    // The answers are used in order. No refuses the first close, and Yes cancels the run while
    // still refusing the second close. The third close, with the caption now "OK", hides without a
    // question, so two are asked in all.
    test::ScriptedMessages messages({MessageAnswer::No, MessageAnswer::Yes});
    QVERIFY(!m_progress->close());
    QVERIFY(m_progress->isVisible());
    QVERIFY(!m_progress->close());
    QVERIFY(m_gate.Cancelled());
    QCOMPARE(Button()->text(), QString("OK"));
    QVERIFY(m_progress->close());
    QVERIFY(!m_progress->isVisible());
    QCOMPARE(messages.asked.size(), 2);
  }

 private:
  // These look children up by object name, so the names must match the ones the window gives its
  // widgets.
  QLabel* Status() { return m_progress->findChild<QLabel*>("lblStatus"); }
  QPlainTextEdit* Log() { return m_progress->findChild<QPlainTextEdit*>("memoLog"); }
  QProgressBar* Bar() { return m_progress->findChild<QProgressBar*>("ProgressBar1"); }
  QPushButton* Button() { return m_progress->findChild<QPushButton*>("btnClose"); }

  // Lives across tests; init resets it before each new window gets it.
  TRunGate m_gate;
  std::unique_ptr<QWidget> m_owner;
  TFormProgress* m_progress = nullptr;
};

}  // namespace fotoloom

FOTOLOOM_GUI_TEST_MAIN(fotoloom::ProgressWindowTest)
#include "ProgressWindowTest.moc"
