/*
 * Checks how the main window and its lists and dialogs look, each test slot on a new window: init
 * emplaces the fixture into m_fx and cleanup destroys it, so no sizes, photos or settings carry
 * over between slots. The helpers in the anonymous namespace turn a look into a yes or no: window
 * flags for a dialog frame, column widths against texts, captions and the viewport, and the row of
 * a name. Tests that resize wait until the size arrives and flush posted layout requests before
 * they measure, and column checks use QTRY because column widths settle only after the view lays
 * out.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <optional>

#include "gui/browse/ThumbnailBrowser.h"
#include "gui/common/MessageBoxDialog.h"
#include "gui/common/PhotoListModel.h"
#include "gui/step2/SizeProfilePanel.h"
#include "gui/step2/Step2Panel.h"
#include "gui/support/MainWindowFixture.h"
#include "gui/support/ModalDialogs.h"
#include "gui/support/PhotoListView.h"
#include "gui/support/TestPhotos.h"

namespace fotoloom {
namespace {

// A title and a close button, never the minimise and maximise buttons of a main window.
bool HasDialogFrame(const QWidget* window) {
  // The close button is checked separately by the callers that need it, so only title, dialog type
  // and absence of minimise and maximise count here.
  const Qt::WindowFlags flags = window->windowFlags();
  return flags.testFlag(Qt::Dialog) && flags.testFlag(Qt::CustomizeWindowHint) &&
         flags.testFlag(Qt::WindowTitleHint) && !flags.testFlag(Qt::WindowMinimizeButtonHint) &&
         !flags.testFlag(Qt::WindowMaximizeButtonHint);
}

// Pixel width of one cell's text in the list's own font, the yardstick that a column must exceed
// to show the text whole.
int TextWidth(const QTreeView* list, int row, int column) {
  return list->fontMetrics().horizontalAdvance(list->model()->index(row, column).data().toString());
}

// The visible columns end at the right edge of the list: no free width after the last, and
// no column narrower than its caption.
bool ColumnsFillTheWidth(const QTreeView* list) {
  // Only shown columns count, and the sum must match the viewport exactly. A 300 pixel viewport
  // with columns of 120, 100 and 80 passes, while 120, 100 and 70 fails on the free 10 pixels.
  int used = 0;
  for (int column = 0; column < list->header()->count(); ++column) {
    if (list->isColumnHidden(column)) continue;
    // The header's size hint is at least its caption's width, so a column below it would cut the
    // caption.
    if (list->columnWidth(column) < list->header()->sectionSizeHint(column)) return false;
    used += list->columnWidth(column);
  }
  return used == list->viewport()->width();
}

// The row of the list that shows `name`, or -1.
int RowOf(const QTreeView* list, const QString& name) {
  // Rows are counted under the view's root index, as a file dialog shows one folder of a larger
  // model.
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
    if (list->model()->index(row, 0, list->rootIndex()).data().toString() == name) return row;
  }
  return -1;
}

}  // namespace

// How the window looks: lists that use their width, controls that fit the smallest window.
class WindowLooksTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_fx.emplace(); }
  void cleanup() { m_fx.reset(); }

  void selectionListColumnsFitTheirTextsAndFillTheList() {
    QVERIFY(m_fx->ShowActive());
    const QString folder = "/home/gebruiker/Afbeeldingen/Vakantie 2024/";
    m_fx->AddPhoto(folder, "vakantie_001.jpg");
    auto* list = m_fx->Find<QTreeView>("ListView1");
    // Strictly greater, so the name gets some spacing beyond its bare text.
    QTRY_VERIFY(list->columnWidth(0) > TextWidth(list, 0, 0));
    QTRY_VERIFY(ColumnsFillTheWidth(list));
    // The path is shown whole while there is room for it.
    QVERIFY2(list->columnWidth(2) >= list->fontMetrics().horizontalAdvance(folder),
             qPrintable(QString("%1 %2 %3 of %4")
                            .arg(list->columnWidth(0))
                            .arg(list->columnWidth(1))
                            .arg(list->columnWidth(2))
                            .arg(list->viewport()->width())));
  }

  // In a narrow window the result list's last column still shows its paths whole (the list
  // scrolls sideways); it measures the rows in sight, not the ten thousand further down.
  void lastColumnShowsItsTextsInSight() {
    QVERIFY(m_fx->ShowActive());
    // Nothing in this test waits for the resize itself; the QTRY checks below retry until the
    // column widths reflect it.
    m_fx->form->resize(650, 480);
    m_fx->Find<QStackedWidget>("Notebook1")->setCurrentIndex(1);
    auto* list = m_fx->Find<QTreeView>("ListView3");
    const QString in_sight = "/home/gebruiker/Afbeeldingen/Vakantie aan de kust in 2024/";
    const QString far_down = in_sight + "Tweede week, de dagen in de bergen en aan het meer/";
    // All rows share a short folder except the first and last, so only those two can drive the
    // width of column 2, the path column.
    std::vector<TListEntry> entries(
        10000, TListEntry{"foto.jpg", "1.0 kB", "/foto's/", "foto.jpg", false});
    entries.front().folder = in_sight.toStdString();
    entries.back().folder = far_down.toStdString();
    qobject_cast<TPhotoListModel*>(list->model())->Append(entries);
    const int in_sight_width = list->fontMetrics().horizontalAdvance(in_sight);
    const int far_down_width = list->fontMetrics().horizontalAdvance(far_down);
    QTRY_VERIFY2(list->columnWidth(2) >= in_sight_width,
                 qPrintable(QString("%1 of %2").arg(list->columnWidth(2)).arg(in_sight_width)));
    // Proves the last row, out of sight, was not measured: the column is wide enough for the first
    // path but not the longer one.
    QVERIFY(list->columnWidth(2) < far_down_width);

    test::ClickRow(list, 0);
    // End scrolls to the last row, bringing the long path into sight, so the column must widen to
    // it.
    QTest::keyClick(list, Qt::Key_End);
    QTRY_VERIFY2(list->columnWidth(2) >= far_down_width,
                 qPrintable(QString("%1 of %2").arg(list->columnWidth(2)).arg(far_down_width)));
  }

  void detailsViewColumnsFitTheirTextsAndFillTheView() {
    const QString photos = m_fx->Home() + "/Foto's met een lange mapnaam/";
    QVERIFY(QDir().mkpath(photos));
    QVERIFY(test::WriteTestPhoto(photos + "een_foto_met_een_heel_lange_naam.jpg", 40, 30));
    TThumbnailBrowser browser;
    browser.resize(700, 300);
    browser.ShowDetails();
    browser.SetFolder(photos);
    browser.show();
    auto* details = browser.findChild<QTreeView*>();
    QTRY_COMPARE(details->model()->rowCount(), 1);
    QTRY_VERIFY(details->columnWidth(0) > TextWidth(details, 0, 0));
    QTRY_VERIFY(ColumnsFillTheWidth(details));
  }

  // The commands above the selection list look like buttons, with an icon, and stay in sight
  // in the smallest window (no overflow menu that hides some of them).
  void listCommandsAreButtonsInSightAtEverySize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("captions");
    // The two sizes tell icon-only buttons from captioned ones: at the smallest window only the
    // icon shows, at the start size the caption stands beside it.
    QTest::newRow("smallest") << QSize(650, 480) << false;
    QTest::newRow("at start") << QSize(952, 665) << true;
  }
  void listCommandsAreButtonsInSightAtEverySize() {
    QFETCH(QSize, size);
    QFETCH(bool, captions);
    QVERIFY(m_fx->ShowActive());
    m_fx->form->resize(size);
    QTRY_COMPARE(m_fx->form->size(), size);
    // Flushing layout requests and a short wait let the toolbar finish laying out at the new size
    // before the buttons are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(20);
    for (const char* name : {"btnAdd", "btnAddAll", "btnDelete", "btnDeleteAll"}) {
      auto* button = m_fx->Find<QToolButton>(name);
      QVERIFY2(button->isVisible(), name);
      // Without auto-raise the tool button is drawn with a button frame at all times, not only
      // when hovered.
      QVERIFY2(!button->autoRaise(), name);
      QVERIFY2(!button->icon().isNull(), name);
      QVERIFY2(!button->text().isEmpty(), name);
      QCOMPARE(button->toolButtonStyle(),
               captions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
      // With the caption hidden, the tooltip is the only place left to read the command's name.
      if (!captions) QCOMPARE(button->toolTip(), button->text());
      const QRect shown(button->mapTo(m_fx->form.get(), QPoint(0, 0)), button->size());
      // The button must lie inside the form and be unclipped by any parent or sibling, so none of
      // it is cut off.
      QVERIFY2(m_fx->form->rect().contains(shown) &&
                   button->visibleRegion().boundingRect() == button->rect(),
               name);
    }
  }

  // The file dialogs show the files' dates in Dutch numbers, not in the system's language.
  void fileDialogsShowDatesInDutch_data() {
    QTest::addColumn<QString>("browse");  // the button that opens the dialog
    QTest::addColumn<QString>("shown");   // a file or folder that the dialog shows
    QTest::newRow("logo") << "btnSelectLogo"
                          << "logo.png";
    QTest::newRow("target folder") << "btnSelectExportmap"
                                   << "vakantie";
  }
  void fileDialogsShowDatesInDutch() {
    QFETCH(QString, browse);
    QFETCH(QString, shown);
    const QString folder = m_fx->Home() + "/bladeren/";
    QVERIFY(QDir().mkpath(folder + "vakantie"));
    QVERIFY(test::WriteTextFile(folder + "logo.png", "logo"));
    // The expected text comes from the file's own timestamp in fixed Dutch digit order,
    // independent of the system locale.
    const QString modified = QFileInfo(folder + shown).lastModified().toString("dd-MM-yyyy HH:mm");
    QVERIFY(m_fx->ShowActive());
    auto* tabs = m_fx->Find<QTabWidget>("PageControl1");
    tabs->setTabVisible(1, true);
    tabs->setCurrentIndex(1);
    m_fx->form->Settings().Exportmap = folder.toStdString();
    QTest::mouseClick(m_fx->Find<QCheckBox>("chkAddLogo"), Qt::LeftButton);
    m_fx->Find<QLineEdit>("editLogo")->setText(folder);

    QString date;
    test::WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
      // The object names detailModeButton and treeView are those of Qt's own file dialog widget,
      // which the detail view needs in order to show a date column.
      auto* details = dialog->findChild<QToolButton*>("detailModeButton");
      QTest::mouseClick(details, Qt::LeftButton);
      auto* files = dialog->findChild<QTreeView*>("treeView");
      QTRY_VERIFY(files->isVisible() && RowOf(files, shown) >= 0);
      // Column 3 of QFileSystemModel holds the modification date.
      date = files->model()->index(RowOf(files, shown), 3, files->rootIndex()).data().toString();
      dialog->reject();
    });
    QTest::mouseClick(m_fx->Find<QPushButton>(browse), Qt::LeftButton);
    QCOMPARE(date, modified);
  }

  // The heading of step 1 wraps in a narrow window and shows whole.
  void step1HeadingShowsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(650, 480);
    QTest::newRow("at start") << QSize(952, 665);
  }
  void step1HeadingShowsWhole() {
    QFETCH(QSize, size);
    QVERIFY(m_fx->ShowActive());
    m_fx->form->resize(size);
    QTRY_COMPARE(m_fx->form->size(), size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(20);
    auto* heading = m_fx->Find<QLabel>("lblStep1");
    // The label passes when its text fits on one line, or when it wraps and the wrapped text's
    // height fits the label's contents rectangle.
    const QRect room = heading->contentsRect();
    const QRect needed = heading->fontMetrics().boundingRect(
        room, Qt::TextWordWrap | int(heading->alignment()), heading->text());
    QVERIFY2(room.width() >= heading->fontMetrics().horizontalAdvance(heading->text()) ||
                 (heading->wordWrap() && room.height() >= needed.height()),
             qPrintable(QString("%1 x %2 for %3 x %4")
                            .arg(room.width())
                            .arg(room.height())
                            .arg(needed.width())
                            .arg(needed.height())));
    // The whole label must also be visible, not clipped by its parent.
    QCOMPARE(heading->visibleRegion().boundingRect(), heading->rect());
  }

  void dialogsHaveADialogFrame() {
    // A dialog built without showing it is enough to check its window flags.
    MessageBoxDialog box(m_fx->form.get(), {});
    QVERIFY(HasDialogFrame(&box));
    QVERIFY(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    QVERIFY(m_fx->ShowActive());
    m_fx->form->Step2().Profiles().LoadProfiles();
    bool colour_dialog = false;
    // Each modal hook records the frame check before rejecting, because the dialog is gone once
    // the click that opened it returns.
    test::WhenModalShows<QColorDialog>([&](QColorDialog* dialog) {
      colour_dialog = HasDialogFrame(dialog);
      dialog->reject();
    });
    m_fx->Find<QPushButton>("btnColor")->click();
    QVERIFY(colour_dialog);
    bool profile_name = false;
    test::WhenModalShows<QInputDialog>([&](QInputDialog* dialog) {
      profile_name = HasDialogFrame(dialog);
      dialog->reject();
    });
    m_fx->Find<QToolButton>("btnProfileNew")->click();
    QVERIFY(profile_name);
  }

 private:
  // Held in an optional so that init and cleanup can build and destroy the fixture for each slot.
  std::optional<test::MainWindowFixture> m_fx;
};

}  // namespace fotoloom

QTEST_MAIN(fotoloom::WindowLooksTest)
#include "WindowLooksTest.moc"
