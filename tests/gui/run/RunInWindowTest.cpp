/*
 * Drives whole conversion runs through the main window and checks what a user would see
 * afterwards: the results list, the progress window's log, bar and button, the step-3 commands,
 * the written files and the questions asked. Each test gets a fresh window and two temporary
 * folders from init. It puts generated photos on the selection list through AddPhotos or
 * AddToList, then starts a run, either with Run, which blocks until RunEnded, or with
 * StartConversionRun when it must act during the run. Questions reach a ScriptedMessages object
 * made in the test, which records them in asked; the three subclasses above the test class change
 * how particular questions are handled.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "core/imaging/LoadByExtension.h"
#include "core/lists/ListEntry.h"
#include "gui/browse/SelectionList.h"
#include "gui/common/PhotoListModel.h"
#include "gui/run/RunController.h"
#include "gui/run/TFormProgress.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/PhotoListView.h"
#include "gui/support/ScriptedMessages.h"
#include "gui/support/TestPhotos.h"
#include "gui/window/TFormMain.h"
#include "support/TestJpeg.h"

namespace fotoloom {

using test::ScriptedMessages;

namespace {

// The overwrite question's text begins with this. The subclasses match on it, and the tests build
// the full text as this prefix, the output path and a fixed tail.
const QString kOverwritePrefix = QStringLiteral("Foto bestaat al! ( ");

// Answers like ScriptedMessages, but first presses the progress window's stop button when
// the run asks about overwriting, as a user who clicked it just before would have.
class StopAtOverwriteQuestion : public ScriptedMessages {
 public:
  // Keeps a reference to the form, so the form must outlive this object; each test makes it after
  // init has built the window.
  StopAtOverwriteQuestion(TFormMain& form, QList<MessageAnswer> answers)
      : ScriptedMessages(std::move(answers)), m_form(form) {}

  MessageAnswer Present(QWidget* parent, const MessageRequest& request) override {
    // Lets the base record and answer first, then clicks stop while the run is still waiting for
    // that answer; the stop question the click raises takes the next scripted answer.
    const MessageAnswer answer = ScriptedMessages::Present(parent, request);
    if (request.text.startsWith(kOverwritePrefix))
      m_form.ConversionRun().ProgressWindow()->findChild<QPushButton*>("btnClose")->click();
    return answer;
  }

 private:
  TFormMain& m_form;
};

// Fails to put the overwrite question on the screen (as when memory runs out), then answers
// the rest from its script.
class OverwriteQuestionThrows : public ScriptedMessages {
 public:
  using ScriptedMessages::ScriptedMessages;

  MessageAnswer Present(QWidget* parent, const MessageRequest& request) override {
    // Throws before the base sees the request, so the overwrite question is never recorded in
    // asked; only later requests, such as the error report, are.
    if (request.text.startsWith(kOverwritePrefix)) throw std::bad_alloc();
    return ScriptedMessages::Present(parent, request);
  }
};

// Compared with the whole request text, not as a prefix.
const QString kStopQuestion = QStringLiteral("Weet u zeker dat u nu wilt stoppen met resizen?");

// Answers like ScriptedMessages, but reads the stop question for a while before answering,
// and notes which outputs existed when it opened and when it was answered.
class SlowStopAnswers : public ScriptedMessages {
 public:
  // The folder is the run's target, listed by Outputs.
  SlowStopAnswers(QString folder, QList<MessageAnswer> answers)
      : ScriptedMessages(std::move(answers)), m_folder(std::move(folder)) {}

  MessageAnswer Present(QWidget* parent, const MessageRequest& request) override {
    if (request.text == kStopQuestion) {
      // Photos that passed the gate before it was held still finish, and an output appears
      // only when it is whole: wait until none has come for a while.
      QStringList opened = Outputs();
      QElapsedTimer waited;
      waited.start();
      // The loop ends once 2000 ms pass with no change in the listing, checking every 100 ms, or
      // after 30 s in any case, and any change resets quiet. Example: a change seen at the 700 ms
      // check sets quiet to 0 and then to 100, so the earliest end is the 2600 ms check.
      for (int quiet = 0; quiet < 2000 && waited.elapsed() < 30000; quiet += 100) {
        QTest::qWait(100);
        const QStringList now = Outputs();
        if (now != opened) quiet = 0;
        opened = now;
      }
      // Each entry pairs the settled listing with the one 400 ms later, and the test expects the
      // two to be equal.
      QTest::qWait(400);  // the workers would start several photos in this time
      at_question.append({opened, Outputs()});
    }
    return ScriptedMessages::Present(parent, request);
  }
  // File names only, sorted by name, so two listings compare equal whatever order the files were
  // written in.
  QStringList Outputs() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }

  // One pair per stop question seen, left public so the test can read it after the run.
  QList<std::pair<QStringList, QStringList>> at_question;  // when opened, when answered

 private:
  QString m_folder;
};

}  // namespace

class RunInWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before each test function, so every test starts with new folders and a new
  // window.
  void init() {
    m_data = std::make_unique<QTemporaryDir>();
    m_photos = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    QVERIFY(m_photos->isValid());
    // The window's configuration path lies inside the throwaway data folder.
    m_form = std::make_unique<TFormMain>(m_data->filePath("config/Fotoloom/"), QStringList{});
    m_form->show();
    // The output folder is not created here; tests that need outputs to exist before the run make
    // it with mkpath.
    m_target = m_photos->filePath("uit");
    // As after start-up: the step-3 commands wait for a completed run.
    m_form->SetResultCommandsEnabled(false);
  }
  // The window, which reads and writes under both folders, is destroyed before either folder is
  // removed.
  void cleanup() {
    m_form.reset();
    m_photos.reset();
    m_data.reset();
  }

  // Results that come while the window's thread is busy wait for it and are then listed
  // together, in list order, with their log lines and the bar's steps.
  void resultsComingWhileTheWindowIsBusyAreListedTogether() {
    ScriptedMessages messages;
    QStringList names;
    for (int i = 0; i < 6; ++i) names << QString("p%1.jpg").arg(i);
    QVERIFY(AddPhotos(names, 80, 60));
    auto* results = m_form->findChild<QTreeView*>("ListView3");
    QList<int> inserted;  // the rows of each insert
    // The slot blocks the window's thread inside the first insert until all six outputs are on
    // disk, or 30 s pass, and then for 300 ms more, so the remaining results arrive while the
    // window is busy.
    const auto connection =
        connect(results->model(), &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) {
                  inserted << last - first + 1;
                  // Only the first insert blocks; later inserts are just counted.
                  if (inserted.size() > 1) return;
                  // Busy with the first result until the run has written every photo.
                  QElapsedTimer busy;
                  busy.start();
                  while (QDir(m_target).entryList(QDir::Files).size() < names.size() &&
                         busy.elapsed() < 30000)
                    QThread::msleep(10);
                  QThread::msleep(300);
                });

    QCOMPARE(Run(Settings()), TRunEnd::Completed);
    // Disconnected before the checks, since the lambda holds locals of this function by reference.
    disconnect(connection);

    QCOMPARE(test::Captions(results), names);
    // Fewer inserts than photos shows that results were batched. With six photos, two inserts of 1
    // and 5 rows would pass.
    QVERIFY2(inserted.size() < names.size(), qPrintable(QString::number(inserted.size())));
    QCOMPARE(LogLines().filter("Bezig met foto").size(), names.size());
    auto* bar = m_form->ConversionRun().ProgressWindow()->findChild<QProgressBar*>("ProgressBar1");
    // The bar ends at one step per photo.
    QCOMPARE(bar->value(), names.size());
  }

  void completedRunListsCheckedResultsInListOrder() {
    ScriptedMessages messages;
    // The list order, not the name order, is the order of the run.
    const QStringList names = {"c.jpg", "a.JPEG", "b.jpg"};
    QVERIFY(AddPhotos(names, 80, 60));
    // Page 1 of Notebook1 is shown before the run, and the run must leave it there.
    m_form->findChild<QStackedWidget*>("Notebook1")->setCurrentIndex(1);

    QCOMPARE(Run(Settings()), TRunEnd::Completed);

    auto* results = m_form->findChild<QTreeView*>("ListView3");
    // Outputs take a lower-case .jpg whatever the source extension, as a.JPEG becomes a.jpg.
    const QStringList outputs = {"c.jpg", "a.jpg", "b.jpg"};
    QCOMPARE(test::Captions(results), outputs);
    for (int i = 0; i < test::RowCount(results); ++i) {
      const QString file = m_target + "/" + outputs[i];
      // Column 2 holds the target folder with a trailing separator, and column 1 the output's size
      // as SizeText gives it for ".".
      QCOMPARE(test::Text(results, i, 2), m_target + "/");
      QCOMPARE(test::Text(results, i, 1),
               QString::fromStdString(SizeText(QFileInfo(file).size(), ".")));
      QCOMPARE(test::CheckState(results, i), Qt::Checked);
      // Width 40 comes from width_text in Settings; the 80 by 60 source is scaled down.
      QCOMPARE(LoadPictureByExtension(file.toStdString()).Width(), 40);
    }
    // The first result is current and the only selected row.
    QCOMPARE(test::CurrentRow(results), 0);
    QCOMPARE(test::SelectedRowList(results), QList<int>{0});

    TFormProgress* progress = m_form->ConversionRun().ProgressWindow();
    QVERIFY(progress->isVisible());
    // One line per photo, numbered in list order, with the source path after the colon, then the
    // end line.
    QCOMPARE(LogLines(), QStringList({"Bezig met foto 1 van 3: " + Source("c.jpg"),
                                      "Bezig met foto 2 van 3: " + Source("a.JPEG"),
                                      "Bezig met foto 3 van 3: " + Source("b.jpg"),
                                      "Converteren is voltooid!"}));
    QCOMPARE(progress->findChild<QLabel*>("lblStatus")->text(),
             QString("Converteren is voltooid!"));
    QCOMPARE(progress->findChild<QProgressBar*>("ProgressBar1")->value(), 3);
    QCOMPARE(progress->findChild<QPushButton*>("btnClose")->text(), QString("OK"));
    // init disabled these step-3 commands, so a completed run must have enabled every one.
    for (const char* name : {"SpeedButton8", "SpeedButton9", "btnMailen", "btnUploaden",
                             "btnMapOpenen", "btnExtra", "btnNext"})
      QVERIFY2(m_form->findChild<QWidget*>(name)->isEnabled(), name);
    QCOMPARE(m_form->findChild<QPushButton*>("btnNext")->text(), QString("Opnieuw beginnen"));
    QCOMPARE(m_form->findChild<QStackedWidget*>("Notebook1")->currentIndex(), 1);
    QCOMPARE(m_form->TargetFolder(), m_target + "/");
    // The folder field shows the folder the run made, with its separator.
    QCOMPARE(m_form->findChild<QLineEdit*>("editExportMap")->text(), m_target + "/");
    QVERIFY(messages.asked.isEmpty());
    // Both previews show the first result, decoded off the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->findChild<QLabel*>("Image322")->pixmap().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->findChild<QLabel*>("Image321")->pixmap().isNull(), 10000);
    QCOMPARE(m_form->findChild<QLabel*>("Image322")->pixmap().size(), QSize(167, 175));
  }

  void overwriteQuestion_data() {
    // Each row gives the outputs present before the run and the photos the run converts, both as
    // indexes into p1..p3. It also gives the scripted answers, the log lines cut at the first
    // colon, the bar's final value and the stop button's final text.
    QTest::addColumn<QList<int>>("existing");  // outputs there before the run
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<QList<int>>("written");  // photos converted by the run
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("button");
    // No is answered for the only existing output, p2, so p1 and p3 are converted and p2 keeps its
    // old content.
    QTest::newRow("no at the second of three skips it")
        << QList<int>{1} << QList{MessageAnswer::No} << QList<int>{0, 2}
        << QStringList{"Bezig met foto 1 van 3", "Bezig met foto 3 van 3",
                       "Converteren is voltooid!"}
        << 3 << "OK";
    // Two outputs exist but only one question is asked, since the check on asked allows exactly
    // one per scripted answer.
    QTest::newRow("yes at the first overwrites all without asking again")
        << QList<int>{0, 2} << QList{MessageAnswer::Yes} << QList<int>{0, 1, 2}
        << QStringList{"Bezig met foto 1 van 3", "Bezig met foto 2 van 3", "Bezig met foto 3 van 3",
                       "Converteren is voltooid!"}
        << 3 << "OK";
    // Cancel at p2 ends the run after p1, and Ok dismisses the cancellation notice. The bar stops
    // at 1 and the button still reads Stoppen.
    QTest::newRow("cancel at the second stops the run")
        << QList<int>{1} << QList{MessageAnswer::Cancel, MessageAnswer::Ok} << QList<int>{0}
        << QStringList{"Bezig met foto 1 van 3", "Converteren is geannuleerd!"} << 1 << "Stoppen";
  }
  void overwriteQuestion() {
    QFETCH(QList<int>, existing);
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(QList<int>, written);
    QFETCH(QStringList, log);
    QFETCH(int, bar);
    QFETCH(QString, button);
    const QStringList names = {"p1.jpg", "p2.jpg", "p3.jpg"};
    QVERIFY(AddPhotos(names, 80, 60));
    QVERIFY(QDir().mkpath(m_target));
    // Existing outputs hold the text oud, so an untouched file can be told from a converted one.
    for (int i : existing) QVERIFY(test::WriteTextFile(Output(names[i]), "oud"));

    ScriptedMessages messages(answers);
    // In these rows, only a first answer of Cancel ends the run early.
    const bool cancelled = answers.first() == MessageAnswer::Cancel;
    QCOMPARE(Run(Settings()), cancelled ? TRunEnd::Cancelled : TRunEnd::Completed);

    // Exactly one request per scripted answer: none is left over and none is missing.
    QCOMPARE(messages.asked.size(), answers.size());
    const MessageRequest& question = messages.asked.first();
    QCOMPARE(question.type, MessageType::Information);
    QCOMPARE(question.buttons, MessageButtons::YesNoCancel);
    // The question names the first existing output in list order.
    QCOMPARE(question.text,
             kOverwritePrefix + Output(names[existing.first()]) + " ) Wilt u alles overschrijven?");
    if (cancelled) {
      QCOMPARE(messages.asked.last().text, QString("Converteren is geannuleerd!"));
      QCOMPARE(messages.asked.last().type, MessageType::Information);
      QCOMPARE(messages.asked.last().buttons, MessageButtons::Ok);
    }
    QStringList lines = LogLines();
    // Cuts each line at its first colon, dropping the source path, so the table need not hold
    // temporary paths.
    for (QString& line : lines) line = line.section(':', 0, 0);
    QCOMPARE(lines, log);
    for (int i = 0; i < names.size(); ++i) {
      const QByteArray content = test::ReadWholeFile(Output(names[i]));
      // Converted outputs must start with the two bytes checked. The rest are unchanged: oud if
      // they were there before, and empty when the run never made them.
      if (written.contains(i))
        QVERIFY2(content.startsWith("\xFF\xD8"), qPrintable(names[i]));
      else
        QCOMPARE(content, QByteArray(existing.contains(i) ? "oud" : ""));
    }
    QStringList expected;
    for (int i : written) expected << names[i];
    auto* results = m_form->findChild<QTreeView*>("ListView3");
    QCOMPARE(test::Captions(results), expected);
    for (int i = 0; i < test::RowCount(results); ++i)
      QCOMPARE(test::CheckState(results, i), cancelled ? Qt::Unchecked : Qt::Checked);
    TFormProgress* progress = m_form->ConversionRun().ProgressWindow();
    QCOMPARE(progress->findChild<QProgressBar*>("ProgressBar1")->value(), bar);
    QCOMPARE(progress->findChild<QPushButton*>("btnClose")->text(), button);
    QCOMPARE(progress->findChild<QLabel*>("lblStatus")->text(), log.last());
    // SpeedButton8 is enabled only after a completed run, and btnNext after either end.
    QCOMPARE(m_form->findChild<QWidget*>("SpeedButton8")->isEnabled(), !cancelled);
    QVERIFY(m_form->findChild<QWidget*>("btnNext")->isEnabled());
  }

  void everyRunAsksAgainAndKeepsOnlyItsLatestProgressWindowShown() {
    const QStringList names = {"p1.jpg", "p2.jpg"};
    QVERIFY(AddPhotos(names, 40, 30));
    QVERIFY(QDir().mkpath(m_target));
    QVERIFY(test::WriteTextFile(Output("p1.jpg"), "oud"));
    {
      // First run: p1's output exists and Yes overwrites it; p2's is new.
      ScriptedMessages messages({MessageAnswer::Yes});
      QCOMPARE(Run(Settings()), TRunEnd::Completed);
      QCOMPARE(messages.asked.size(), 1);
    }
    // Kept so it can be compared with the second run's window.
    TFormProgress* first = m_form->ConversionRun().ProgressWindow();
    {
      // Both outputs exist now; No skips each and the question comes again for the next.
      ScriptedMessages messages({MessageAnswer::No, MessageAnswer::No});
      QCOMPARE(Run(Settings()), TRunEnd::Completed);
      QCOMPARE(messages.asked.size(), 2);
      // The second question names p2, so No at p1 did not stop the asking.
      QCOMPARE(messages.asked[1].text,
               kOverwritePrefix + Output("p2.jpg") + " ) Wilt u alles overschrijven?");
    }
    // Both photos are skipped, so nothing is listed, and the log holds only the end line, with
    // nothing from the first run.
    QCOMPARE(test::RowCount(m_form->findChild<QTreeView*>("ListView3")), 0);
    QCOMPARE(LogLines(), QStringList{"Converteren is voltooid!"});
    TFormProgress* second = m_form->ConversionRun().ProgressWindow();
    // Each run opens its own progress window and hides the earlier one.
    QVERIFY(second != first);
    QVERIFY(first->isHidden());
    QVERIFY(second->isVisible());
  }

  // The run waits on its own thread while the window asks; a question that fails on the
  // window's thread ends the run with the error shown instead of leaving it waiting.
  void overwriteQuestionThatFailsEndsTheRunWithItsError() {
    const QStringList names = {"p1.jpg", "p2.jpg"};
    QVERIFY(AddPhotos(names, 40, 30));
    QVERIFY(QDir().mkpath(m_target));
    QVERIFY(test::WriteTextFile(Output("p2.jpg"), "oud"));
    // Only the error report is scripted; its Ok is the one answer used.
    OverwriteQuestionThrows messages({MessageAnswer::Ok});

    QCOMPARE(Run(Settings()), TRunEnd::Cancelled);

    QCOMPARE(messages.asked.size(), 1);
    QCOMPARE(messages.asked[0].type, MessageType::Error);
    // The error text starts with what() of the exception, taken from a fresh bad_alloc so the test
    // does not rely on the library's wording.
    QVERIFY(messages.asked[0].text.startsWith(QString::fromLatin1(std::bad_alloc().what())));
    // The failed question must not let p2 be overwritten.
    QCOMPARE(test::ReadWholeFile(Output("p2.jpg")), QByteArray("oud"));
    QVERIFY(!m_form->ConversionRun().Running());
    QVERIFY(m_form->findChild<QWidget*>("btnNext")->isEnabled());
    // The window can start the next run.
    ScriptedMessages answers({MessageAnswer::No, MessageAnswer::No});
    QCOMPARE(Run(Settings()), TRunEnd::Completed);
  }

  void stopButtonEndsTheRunBeforeTheNextPhoto() {
    const QStringList names = {"p1.jpg", "p2.jpg", "p3.jpg"};
    QVERIFY(AddPhotos(names, 80, 60));
    QVERIFY(QDir().mkpath(m_target));
    QVERIFY(test::WriteTextFile(Output("p2.jpg"), "oud"));
    // The stop question (Yes) comes while the run waits at photo 2; photo 2 is then skipped.
    StopAtOverwriteQuestion messages(*m_form,
                                     {MessageAnswer::No, MessageAnswer::Yes, MessageAnswer::Ok});

    QCOMPARE(Run(Settings()), TRunEnd::Cancelled);

    // Three requests: the overwrite question, the stop question and the cancellation notice.
    QCOMPARE(messages.asked.size(), 3);
    QCOMPARE(messages.asked[1].text, QString("Weet u zeker dat u nu wilt stoppen met resizen?"));
    QCOMPARE(messages.asked[2].text, QString("Converteren is geannuleerd!"));
    auto* results = m_form->findChild<QTreeView*>("ListView3");
    QCOMPARE(test::Captions(results), QStringList{"p1.jpg"});
    // p1 finished before the stop, and a cancelled run lists it unchecked.
    QCOMPARE(test::CheckState(results, 0), Qt::Unchecked);
    // p3 never starts once the stop is confirmed.
    QVERIFY(!QFile::exists(Output("p3.jpg")));
    QCOMPARE(LogLines().last(), QString("Converteren is geannuleerd!"));
    TFormProgress* progress = m_form->ConversionRun().ProgressWindow();
    // After this stop the button reads OK, while a Cancel at the overwrite question leaves it at
    // Stoppen.
    QCOMPARE(progress->findChild<QPushButton*>("btnClose")->text(), QString("OK"));
    QVERIFY(!m_form->findChild<QWidget*>("SpeedButton8")->isEnabled());
    QVERIFY(m_form->findChild<QWidget*>("btnNext")->isEnabled());
    // The window's run gate stays marked as cancelled after the run.
    QVERIFY(m_form->RunGate().Cancelled());
  }

  // While the stop question is open no photo starts; "Nee" lets the run go on, and after
  // "Ja" no photo starts that had not started when it was answered.
  void noPhotoStartsBehindTheStopQuestionNorAfterJa() {
    QStringList names;
    // Padded to two digits, so the name order that Outputs sorts by matches the list order, as p02
    // before p10.
    for (int i = 0; i < 24; ++i) names << QString("p%1.jpg").arg(i, 2, 10, QChar('0'));
    // Large photos keep the run going long enough for both clicks.
    QVERIFY(AddPhotos(names, 3000, 2000));
    // No for the first stop question, Yes for the second, Ok for the cancellation notice.
    SlowStopAnswers messages(m_target, {MessageAnswer::No, MessageAnswer::Yes, MessageAnswer::Ok});
    TRunController& run = m_form->ConversionRun();
    QSignalSpy ended(&run, &TRunController::RunEnded);
    m_form->StartConversionRun(Settings());
    // Counts the photos that have a log line so far.
    auto converted = [this] { return LogLines().filter("Bezig met foto").size(); };
    QTRY_VERIFY_WITH_TIMEOUT(run.ProgressWindow() && converted() >= 1, 30000);
    auto* stop = run.ProgressWindow()->findChild<QPushButton*>("btnClose");
    QTest::mouseClick(stop, Qt::LeftButton);  // "Nee"
    const int after_no = converted();
    // After No, the run must go on to at least one more photo.
    QTRY_VERIFY_WITH_TIMEOUT(converted() > after_no, 30000);
    QTest::mouseClick(stop, Qt::LeftButton);  // "Ja"
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);

    QCOMPARE(ended.first().first().value<TRunEnd>(), TRunEnd::Cancelled);
    QCOMPARE(messages.at_question.size(), 2);
    // For each stop question, the settled listing when it opened must equal the listing when it
    // was answered.
    for (const auto& [opened, answered] : messages.at_question) QCOMPARE(answered, opened);
    // Nothing appears after Yes has been answered.
    QCOMPARE(messages.Outputs(), messages.at_question[1].second);
    QVERIFY(messages.Outputs().size() < names.size());
    // Every output on disk is listed as a result.
    QCOMPARE(test::RowCount(m_form->findChild<QTreeView*>("ListView3")), messages.Outputs().size());
  }

  // "Ja" reaches into the photo being converted: a photo that keeps the decoder busy for
  // seconds ends while it is open, as a stop: no line, no output, not listed.
  void confirmedStopEndsThePhotoBeingConverted() {
    const QString slow = Source("traag.jpg");
    const std::vector<uint8_t> bytes = test::MakeSlowJpeg(8000);
    QVERIFY(test::WriteTextFile(slow, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size()))));
    QVERIFY(test::WriteTestPhoto(Source("p1.jpg"), 80, 60));
    // The slow file comes second in the list, so with one job it is photo 2 and starts after p1.
    QVERIFY(AddToList({Source("p1.jpg"), slow}));
    // The slow file must not be open before the run, or the checks on it below would prove
    // nothing.
    QVERIFY(!IsOpenHere(slow));
    ScriptedMessages messages({MessageAnswer::Yes, MessageAnswer::Ok});
    TRunSettings settings = Settings();
    // One job, so the photos convert one after another.
    settings.jobs = 1;
    TRunController& run = m_form->ConversionRun();
    QSignalSpy ended(&run, &TRunController::RunEnded);
    m_form->StartConversionRun(settings);
    // Waits until photo 2 is being decoded: its file is open here while the log still has only
    // photo 1's line.
    QTRY_VERIFY_WITH_TIMEOUT(run.ProgressWindow() && LogLines().size() == 1 &&
                                 LogLines()[0].startsWith("Bezig met foto 1 van 2") &&
                                 IsOpenHere(slow),
                             30000);
    // The click raises the stop question, which takes the scripted Yes.
    QTest::mouseClick(run.ProgressWindow()->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);

    QCOMPARE(ended.first().first().value<TRunEnd>(), TRunEnd::Cancelled);
    QCOMPARE(messages.asked.size(), 2);
    QCOMPARE(messages.asked[0].text, kStopQuestion);
    QCOMPARE(messages.asked[1].text, QString("Converteren is geannuleerd!"));
    QCOMPARE(LogLines(), QStringList({"Bezig met foto 1 van 2: " + Source("p1.jpg"),
                                      "Converteren is geannuleerd!"}));
    // Only p1's output exists; the stopped photo left nothing in the folder.
    QCOMPARE(QDir(m_target).entryList(QDir::Files), QStringList{"p1.jpg"});
    QCOMPARE(test::Captions(m_form->findChild<QTreeView*>("ListView3")), QStringList{"p1.jpg"});
    // The stop also closes the slow file.
    QVERIFY(!IsOpenHere(slow));
  }

  void targetFolderThatCannotBeMadeLeavesEverythingAsItWas() {
    ScriptedMessages messages;
    QVERIFY(AddPhotos({"p1.jpg"}, 40, 30));
    // A plain file where a folder is needed makes bestand/uit impossible to create.
    QVERIFY(test::WriteTextFile(m_photos->filePath("bestand"), "geen map"));
    auto* results = m_form->findChild<QTreeView*>("ListView3");
    // A result from before, which a failed run must leave in place.
    qobject_cast<TPhotoListModel*>(results->model())->Append({TListEntry{"blijft.jpg"}});
    // As the wizard leaves it: step 3 shows, step 2 is the tab of the first page.
    auto* steps = m_form->findChild<QTabWidget*>("PageControl1");
    auto* step2 = m_form->findChild<QWidget*>("TabSheet2");
    steps->setTabVisible(steps->indexOf(step2), true);
    steps->setCurrentWidget(step2);
    auto* pages = m_form->findChild<QStackedWidget*>("Notebook1");
    pages->setCurrentIndex(1);
    // The focus check below needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // A previous target folder, which the failed run must keep.
    m_form->SetTargetFolder("/vorige/");
    TRunSettings settings = Settings();
    settings.folder_field = m_photos->filePath("bestand/uit").toStdString();

    QCOMPARE(Run(settings), TRunEnd::TargetFolderFailed);

    QCOMPARE(messages.asked.size(), 1);
    QCOMPARE(messages.asked[0].type, MessageType::Error);
    QCOMPARE(messages.asked[0].buttons, MessageButtons::Ok);
    QCOMPARE(
        messages.asked[0].text,
        QString("Doelmap kan niet worden aangemaakt. Controleer of deze correct is ingevuld!"));
    // The window returns to page 0 with focus in the folder field.
    QCOMPARE(pages->currentIndex(), 0);
    QTRY_VERIFY(m_form->findChild<QLineEdit*>("editExportMap")->hasFocus());
    QCOMPARE(test::Captions(results), QStringList{"blijft.jpg"});
    // No progress window is made when the folder fails.
    QVERIFY(m_form->ConversionRun().ProgressWindow() == nullptr);
    // The expected text has a trailing space and must match exactly.
    QCOMPARE(m_form->findChild<QPushButton*>("btnNext")->text(), QString("Ga verder "));
    QVERIFY(m_form->findChild<QWidget*>("btnNext")->isEnabled());
    QCOMPARE(m_form->TargetFolder(), QString("/vorige/"));
  }

  void windowKeepsWorkingWhileALargePhotoConverts() {
    ScriptedMessages messages;
    QVERIFY(AddPhotos({"groot.jpg"}, 6000, 4000));
    int ticks = 0;
    // Stays -1 until RunEnded arrives.
    int ticks_at_end = -1;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    connect(&m_form->ConversionRun(), &TRunController::RunEnded, this,
            [&] { ticks_at_end = ticks; });
    // A 5 ms timer ticks only while the window thread's event loop runs, so ticks before the end
    // show the window kept working.
    timer.start(5);
    // Nearly full size: the photo is decoded, resampled and encoded at 24 megapixels.
    TRunSettings settings = Settings();
    settings.width_text = "5000";
    QCOMPARE(Run(settings), TRunEnd::Completed);
    QVERIFY2(ticks_at_end > 0, "no timer tick during the run");
    // The output width is width_text, 5000.
    QCOMPARE(LoadPictureByExtension(Output("groot.jpg").toStdString()).Width(), 5000);
  }

  // Closing the program during a run stops it: nothing new starts and nothing hangs, also
  // while the run waits for an answer that will never come.
  void closingTheWindowDuringARunStopsIt() {
    const QStringList names = {"p1.jpg", "p2.jpg", "p3.jpg"};
    QVERIFY(AddPhotos(names, 80, 60));
    QVERIFY(QDir().mkpath(m_target));
    // p1's output exists and Yes is scripted, so the run would ask about it if it got that far.
    QVERIFY(test::WriteTextFile(Output("p1.jpg"), "oud"));
    ScriptedMessages messages({MessageAnswer::Yes});
    m_form->StartConversionRun(Settings());
    // Close and destroy straight after starting, before any question can be answered.
    m_form->close();
    m_form.reset();
    // No request reached the script, so the run never got to ask.
    QVERIFY(messages.asked.isEmpty());
    // Nothing was overwritten or written.
    QCOMPARE(test::ReadWholeFile(Output("p1.jpg")), QByteArray("oud"));
    QVERIFY(!QFile::exists(Output("p2.jpg")));
    QVERIFY(!QFile::exists(Output("p3.jpg")));
  }

  void closingTheWindowWhileAPhotoConverts() {
    ScriptedMessages messages;
    QVERIFY(AddPhotos({"groot1.jpg", "groot2.jpg"}, 6000, 4000));
    TRunSettings settings = Settings();
    // One job, so only the first large photo is converting when the window closes.
    settings.jobs = 1;
    m_form->StartConversionRun(settings);
    // Waits for the progress window, so the close happens during the run.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->ConversionRun().ProgressWindow() != nullptr, 20000);
    m_form->close();
    m_form.reset();
    // No request reached the script, and the test ends only if destroying the window did not hang.
    QVERIFY(messages.asked.isEmpty());
  }

 private:
  // Default run: width 40, height text "0", the folder target mode with m_target, and two jobs.
  // Tests change fields on their own copy.
  TRunSettings Settings() const {
    TRunSettings settings;
    settings.width_text = "40";
    settings.height_text = "0";
    settings.target_mode = TTargetMode::TargetFolder;
    settings.folder_field = m_target.toStdString();
    settings.jobs = 2;
    return settings;
  }

  // Photos in the photo folder, put on the selection list by the list's own add.
  bool AddPhotos(const QStringList& names, int width, int height) {
    QStringList paths;
    for (const QString& name : names) {
      if (!test::WriteTestPhoto(Source(name), width, height)) return false;
      paths << Source(name);
    }
    return AddToList(paths);
  }
  bool AddToList(const QStringList& paths) {
    TSelectionList& list = m_form->SelectionList();
    // The spy is made before AddPaths, so an AddFinished emitted right away is still caught.
    QSignalSpy added(&list, &TSelectionList::AddFinished);
    // Fails if the add is refused, if AddFinished does not come within 20 s, or if not every path
    // became an entry.
    return list.AddPaths(paths) && added.wait(20000) &&
           list.Entries().size() == static_cast<size_t>(paths.size());
  }

  // True while this program has the file open (a photo being converted).
  static bool IsOpenHere(const QString& path) {
    namespace fs = std::filesystem;
    // The canonical path matches the form that /proc/self/fd links resolve to; fs::canonical
    // throws if the file is missing.
    const fs::path file = fs::canonical(path.toStdString());
    std::error_code error;
    // The error-code forms keep a descriptor that closes mid-scan from throwing; a failed
    // read_symlink gives an empty path, which never matches.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error))
      if (fs::read_symlink(fd.path(), error) == file) return true;
    return false;
  }

  // Starts a run and waits for its end.
  TRunEnd Run(const TRunSettings& settings) {
    TRunController& run = m_form->ConversionRun();
    // The spy is made before the start, so an end signalled at once, as when the folder fails, is
    // not missed.
    QSignalSpy ended(&run, &TRunController::RunEnded);
    m_form->StartConversionRun(settings);
    // Waits up to 60 s for the end.
    if (!ended.wait(60000)) return TRunEnd(-1);
    // The first argument of the first RunEnded emission.
    return ended.first().first().value<TRunEnd>();
  }

  QString Source(const QString& name) const { return m_photos->filePath(name); }
  // Built from m_target with its own separator; it does not depend on the separator the run adds.
  QString Output(const QString& name) const { return m_target + "/" + name; }

  QStringList LogLines() const {
    const TFormProgress* progress = m_form->ConversionRun().ProgressWindow();
    // Needs a progress window to exist. An empty log gives one empty string.
    return progress->findChild<QPlainTextEdit*>("memoLog")->toPlainText().split('\n');
  }

  std::unique_ptr<QTemporaryDir> m_data;
  std::unique_ptr<QTemporaryDir> m_photos;
  QString m_target;
  // Declared after the folders, so by declaration order it would be destroyed before them even
  // without cleanup.
  std::unique_ptr<TFormMain> m_form;
};

}  // namespace fotoloom

FOTOLOOM_GUI_TEST_MAIN(fotoloom::RunInWindowTest)
#include "RunInWindowTest.moc"
