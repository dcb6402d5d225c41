/*
 * Qt Test suite that drives the main window's photo selection list through simulated drag-and-drop
 * and removal commands. Each test gets fresh temporary config and photo folders and a new
 * TFormMain in init, and cleanup tears them down. Drops go through SendDrop, which sends a
 * drag-enter and then a drop to the list viewport. Drop also waits for the AddFinished signal, so
 * the checks after it see a finished add. Folder drops raise a modal question that
 * FolderQuestionAnswers answers from a timer, and the tests then read the list columns, status bar
 * label, progress bar and step-two tab.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "core/lists/ListEntry.h"
#include "gui/browse/SelectionList.h"
#include "gui/browse/TFormMessage2.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/PhotoListView.h"
#include "gui/support/ScriptedMessages.h"
#include "gui/support/TestPhotos.h"
#include "gui/window/TFormMain.h"

namespace fotoloom {
namespace {

// Answers every folder question that comes up, with a button ("btnOK", "btnAnnuleren") or
// with Escape (no button), and notes how the window looked.
class FolderQuestionAnswers : public QObject {
 public:
  // The timer polls every 10 ms because the question is modal and runs its own event loop, while
  // the test body is blocked in Drop or a signal wait. The timer fires inside that nested loop, so
  // this object must exist before the wait starts.
  FolderQuestionAnswers(const QString& button, bool include_subfolders)
      : m_button(button), m_include_subfolders(include_subfolders) {
    connect(&m_timer, &QTimer::timeout, this, &FolderQuestionAnswers::AnswerIfAsked);
    m_timer.start(10);
  }

  // Counts the question windows seen; the Escape row expects 2, since a skipped folder makes the
  // next folder ask again.
  int asked = 0;
  QStringList faults;  // what was not as it should be when the window showed
  // Starts true and is ANDed at each question, so it stays true only if the progress bar was
  // visible every time.
  bool bar_shown = true;

 private:
  // Does nothing unless the active modal widget is a TFormMessage2, so timer ticks without a
  // question cost nothing. Each mismatch found appends text to faults rather than failing at once,
  // and the test compares faults with an empty list afterwards.
  void AnswerIfAsked() {
    auto* window = qobject_cast<TFormMessage2*>(QApplication::activeModalWidget());
    if (!window) return;
    ++asked;
    auto* box = window->findChild<QCheckBox*>("chkSubDirs");
    if (window->windowTitle() != "Alle foto's kopieeren") faults << window->windowTitle();
    if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint)) faults << "close box";
    if (!box->isChecked()) faults << "box not ticked";
    const auto* question = window->findChild<QLabel*>("lblQuestion");
    if (question->text() != "Wilt u alle foto's toevoegen van de geselecteerde mappen?" ||
        !question->font().bold())
      faults << question->text();
    if (box->text() != "Foto's in submappen ook toevoegen.") faults << box->text();
    // Looks for the bar under the question window's parent widget, the window it is shown over.
    const auto* bar = window->parentWidget()->findChild<QProgressBar*>("ProgressBar1");
    bar_shown = bar_shown && bar->isVisible();
    // Sets the box before closing so the window ends with the subfolder choice this row wants.
    box->setChecked(m_include_subfolders);
    // An empty button name means the window is left with Escape.
    if (m_button.isEmpty())
      QTest::keyClick(window, Qt::Key_Escape);
    else
      window->findChild<QPushButton*>(m_button)->click();
  }

  QString m_button;
  bool m_include_subfolders;
  QTimer m_timer;
};

}  // namespace

class SelectionListTest : public QObject {
  Q_OBJECT

 private slots:
  // A separate config folder per test keeps settings written by one test from reaching the next.
  void init() {
    m_data = std::make_unique<QTemporaryDir>();
    m_photos = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    QVERIFY(m_photos->isValid());
    m_form = std::make_unique<TFormMain>(m_data->filePath("config/Fotoloom/"), QStringList{});
    m_form->show();
    m_list = m_form->findChild<QTreeView*>("ListView1");
  }
  // Destroys the form before the folders it was given, the reverse of creation.
  void cleanup() {
    m_form.reset();
    m_photos.reset();
    m_data.reset();
  }

  // Of the seven names dropped, only four rows are expected. A.JPG and the second a.jpg count as
  // duplicates of a.jpg, and e.txt is refused with a single message.
  void droppedFilesPassTheExtensionAndDuplicateTests() {
    for (const char* name :
         {"a.jpg", "A.JPG", "b.JPEG", "c.png", "d.jpg2", "e.txt", "sub/X.jpg", "SUB/x.jpg"})
      QVERIFY(MakeFile(name));
    test::ScriptedMessages messages;
    QVERIFY(Drop({"a.jpg", "A.JPG", "b.JPEG", "c.png", "d.jpg2", "e.txt", "a.jpg"}));
    QCOMPARE(Captions(), QStringList({"a.jpg", "b.JPEG", "c.png", "d.jpg2"}));
    // The file that is no photo is named with the reason; duplicates pass quietly.
    QCOMPARE(messages.asked.size(), 1);
    QCOMPARE(messages.asked[0].text,
             QString("Dit bestand is niet toegevoegd, want het is geen foto die Fotoloom kan "
                     "lezen (JPG, PNG, GIF, BMP, HEIC, HEIF, AVIF, WebP of TIFF):\n\ne.txt"));
    QCOMPARE(Status(), QString("Aantal foto's geselecteerd: 4"));
    // Column 1 holds the size text built with the locale's decimal point, and column 2 holds the
    // folder with a trailing slash.
    QCOMPARE(test::Text(m_list, 0, 1),
             QString::fromStdString(SizeText(QFileInfo(Path("a.jpg")).size(),
                                             QLocale().decimalPoint().toStdString())));
    QCOMPARE(test::Text(m_list, 0, 2), m_photos->path() + "/");
    QCOMPARE(m_form->SelectionList().Entries()[0].stored_name, std::string("a.jpg"));

    // Names and folders that differ only in letter case count as listed already.
    QVERIFY(Drop({"A.JPG", "sub/X.jpg", "SUB/x.jpg"}));
    QCOMPARE(Captions(), QStringList({"a.jpg", "b.JPEG", "c.png", "d.jpg2", "X.jpg"}));
    QCOMPARE(test::Text(m_list, 4, 2), Path("sub/"));
    QCOMPARE(Status(), QString("Aantal foto's geselecteerd: 5"));
    QCOMPARE(messages.asked.size(), 1);
  }

  // Every name is expected in drop order, whatever the letter case of its extension.
  void droppedPhonePhotosAndScansAreTaken() {
    const QStringList names = {"IMG_1.HEIC", "b.heif", "c.avif", "d.webp", "e.tif", "f.TIFF"};
    for (const QString& name : names) QVERIFY(MakeFile(name));
    QVERIFY(Drop(names));
    QCOMPARE(Captions(), names);
  }

  // The drop is voor.jpg, map, na.jpg, map2/. With OK and subfolders, p2.gif from map/sub is
  // added, but nothing from .verborgen and no notities.txt. One answer covers both folders.
  // Annuleren keeps only voor.jpg. Escape skips map, asks again at map2 and skips it too, which
  // leaves voor.jpg and na.jpg.
  void droppedFoldersAskTheFolderQuestionOnce_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("include_subfolders");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("questions");
    QTest::newRow("OK with sub-folders")
        << "btnOK" << true << QStringList{"voor.jpg", "p1.jpg", "p2.gif", "na.jpg", "q1.bmp"} << 1;
    QTest::newRow("OK without sub-folders")
        << "btnOK" << false << QStringList{"voor.jpg", "p1.jpg", "na.jpg", "q1.bmp"} << 1;
    QTest::newRow("Annuleren ends the add")
        << "btnAnnuleren" << true << QStringList{"voor.jpg"} << 1;
    QTest::newRow("closed otherwise skips the folder and asks at the next")
        << "" << true << QStringList{"voor.jpg", "na.jpg"} << 2;
  }
  // Row 2 is checked only when p2.gif is listed, because only then does it sit at that index.
  void droppedFoldersAskTheFolderQuestionOnce() {
    QFETCH(QString, button);
    QFETCH(bool, include_subfolders);
    QFETCH(QStringList, captions);
    QFETCH(int, questions);
    for (const char* name : {"voor.jpg", "na.jpg", "map/p1.jpg", "map/notities.txt",
                             "map/sub/p2.gif", "map/.verborgen/p3.jpg", "map2/q1.bmp"})
      QVERIFY(MakeFile(name));
    FolderQuestionAnswers answers(button, include_subfolders);
    QVERIFY(Drop({"voor.jpg", "map", "na.jpg", "map2/"}));
    QCOMPARE(answers.asked, questions);
    QCOMPARE(answers.faults, QStringList());
    QVERIFY(answers.bar_shown);
    QCOMPARE(Captions(), captions);
    if (captions.contains("p2.gif")) QCOMPARE(test::Text(m_list, 2, 2), Path("map/sub/"));
    QCOMPARE(Status(), QString("Aantal foto's geselecteerd: %1").arg(captions.size()));
    QVERIFY(m_form->findChild<QProgressBar*>("ProgressBar1")->isHidden());
    QVERIFY(!m_form->SelectionList().Busy());
  }

  // The 503 files are empty, so the last row shows a size of 0. The bar reads 3 rather than 503,
  // so it has started again at least once.
  void scanBarStartsAgainWhenFull() {
    QVERIFY(QDir().mkpath(Path("veel")));
    for (int i = 0; i < 503; ++i)
      QVERIFY(test::WriteTextFile(Path(QString("veel/p%1.jpg").arg(i, 3, 10, QChar('0'))), ""));
    FolderQuestionAnswers answers("btnOK", true);
    QVERIFY(Drop({"veel"}));
    QCOMPARE(test::RowCount(m_list), 503);
    QCOMPARE(test::Text(m_list, 502, 1),
             QString::fromStdString(SizeText(0, QLocale().decimalPoint().toStdString())));
    QCOMPARE(m_form->findChild<QProgressBar*>("ProgressBar1")->value(), 3);
    QCOMPARE(Status(), QString("Aantal foto's geselecteerd: 503"));
  }

  // SendDrop does not wait, and no answers object exists yet, so the add stays busy at its
  // question. The second drop must be refused. Creating the answers object and then waiting lets
  // the question be answered, after which the same file drops normally.
  void dropWhileAnAddRunsIsRefused() {
    QVERIFY(MakeFile("map/p1.jpg"));
    QVERIFY(MakeFile("los.jpg"));
    TSelectionList& selection = m_form->SelectionList();
    QSignalSpy ended(&selection, &TSelectionList::AddFinished);
    // The first add waits for its folder question, which needs the event loop.
    QVERIFY(SendDrop({"map"}));
    QVERIFY(selection.Busy());
    QVERIFY(!SendDrop({"los.jpg"}));
    FolderQuestionAnswers answers("btnOK", true);
    QVERIFY(ended.wait(20000));
    QCOMPARE(Captions(), QStringList{"p1.jpg"});
    QVERIFY(Drop({"los.jpg"}));
    QCOMPARE(Captions(), QStringList({"p1.jpg", "los.jpg"}));
  }

  // Rows are 0-based. In "two apart", p2 and p4 go, and p3 moves to row 1 and becomes the
  // selection. In "the last two", rows 3 and 4 go, and row 2 becomes the new last row and is
  // selected.
  void removeSelection_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("now_selected");  // -1: none
    QTest::newRow("the last two: the new last is selected")
        << "btnDelete" << QList<int>{3, 4} << QStringList{"p1.jpg", "p2.jpg", "p3.jpg"} << 2;
    QTest::newRow("two apart: the next takes the first one's place")
        << "key" << QList<int>{1, 3} << QStringList{"p1.jpg", "p3.jpg", "p5.jpg"} << 1;
    QTest::newRow("nothing selected changes nothing")
        << "acVerwijderen" << QList<int>{}
        << QStringList{"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"} << -1;
    QTest::newRow("all selected empties the list")
        << "btnDelete" << QList<int>{0, 1, 2, 3, 4} << QStringList{} << -1;
  }
  // The same removal is reached three ways: the Delete key on the list, the acVerwijderen action,
  // or the btnDelete tool button.
  void removeSelection() {
    QFETCH(QString, command);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, remaining);
    QFETCH(int, now_selected);
    QVERIFY(AddFivePhotos());
    // Ctrl-click adds each row to the selection without clearing the earlier ones.
    for (int i : selected) test::ClickRow(m_list, i, Qt::ControlModifier);

    if (command == "key")
      QTest::keyClick(m_list, Qt::Key_Delete);
    else if (command == "acVerwijderen")
      m_form->findChild<QAction*>(command)->trigger();
    else
      m_form->findChild<QToolButton*>(command)->click();

    QCOMPARE(Captions(), remaining);
    QList<int> expected;
    if (now_selected >= 0) expected << now_selected;
    QCOMPARE(test::SelectedRowList(m_list), expected);
    QCOMPARE(Status(), QString("Aantal foto's geselecteerd: %1").arg(remaining.size()));
    QCOMPARE(StepTwoShown(), !remaining.isEmpty());
    QCOMPARE(m_form->findChild<QWidget*>("Panel10")->isVisible(),
             !remaining.isEmpty() && !selected.isEmpty());
  }

  void removeAllHidesStepTwoAndThePreview() {
    QVERIFY(AddFivePhotos());
    test::ClickRow(m_list, 0);
    m_form->findChild<QToolButton*>("btnDeleteAll")->click();
    QCOMPARE(test::RowCount(m_list), 0);
    QCOMPARE(Status(), QString("Aantal foto's geselecteerd: 0"));
    QVERIFY(!StepTwoShown());
    QVERIFY(m_form->findChild<QWidget*>("Panel10")->isHidden());
  }

 private:
  QString Path(const QString& name) const { return m_photos->filePath(name); }

  // Creates any missing parent folders, then writes an 8 by 8 test photo.
  bool MakeFile(const QString& name) const {
    const QString path = Path(name);
    return QDir().mkpath(QFileInfo(path).path()) && test::WriteTestPhoto(path, 8, 8);
  }

  // Drops the items of the photo folder onto the list, as a file manager does: the drag
  // enters the list and is dropped there. True when the list took the drop.
  bool SendDrop(const QStringList& names) {
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(Path(name));
    QMimeData data;
    data.setUrls(urls);
    // Offers copy and move as a file manager does. Only a drop ending as a copy counts as taken.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the list's handlers have run before isAccepted is read.
    QCoreApplication::sendEvent(m_list->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
  }

  // Drops and waits for the add to end.
  bool Drop(const QStringList& names) {
    // The spy is created before the drop so it is already connected when the add begins, and the
    // wait allows 20 seconds.
    QSignalSpy ended(&m_form->SelectionList(), &TSelectionList::AddFinished);
    return SendDrop(names) && ended.wait(20000);
  }

  // Five photos on the list, with step 2 shown as after Next on step 1.
  bool AddFivePhotos() {
    const QStringList names = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
    for (const QString& name : names)
      if (!MakeFile(name)) return false;
    if (!Drop(names)) return false;
    // Shows the step-two tab by hand, in place of pressing Next on step 1.
    auto* steps = m_form->findChild<QTabWidget*>("PageControl1");
    steps->setTabVisible(steps->indexOf(m_form->findChild<QWidget*>("TabSheet2")), true);
    return test::RowCount(m_list) == 5 && StepTwoShown();
  }

  bool StepTwoShown() const {
    auto* steps = m_form->findChild<QTabWidget*>("PageControl1");
    return steps->isTabVisible(steps->indexOf(m_form->findChild<QWidget*>("TabSheet2")));
  }

  QString Status() const {
    // Reads the first QLabel found inside the status bar.
    return m_form->findChild<QStatusBar*>("StatusBar1")->findChild<QLabel*>()->text();
  }

  QStringList Captions() const { return test::Captions(m_list); }

  // Holds the config folder handed to the form, while m_photos holds the files that get dropped.
  std::unique_ptr<QTemporaryDir> m_data;
  std::unique_ptr<QTemporaryDir> m_photos;
  std::unique_ptr<TFormMain> m_form;
  QTreeView* m_list = nullptr;
};

}  // namespace fotoloom

// Builds the test executable's main function around this test class.
FOTOLOOM_GUI_TEST_MAIN(fotoloom::SelectionListTest)
#include "SelectionListTest.moc"
