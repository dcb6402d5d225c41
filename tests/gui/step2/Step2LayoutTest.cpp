/*
 * Checks the geometry of the main window's step-2 tab by resizing the form to fixed sizes, letting
 * layout requests run, and comparing control rectangles mapped into form coordinates. Each test
 * slot gets a fresh fixture from init, and the data-driven slots share the three window sizes of
 * Sizes. Controls are found by object name, so kControls and kFirstFields must match the form's
 * names. Geometries returns rectangles in kControls order, which the move tests compare by index.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "gui/support/MainWindowFixture.h"

namespace fotoloom {
namespace {

// The controls of step 2 that show at the start, by name.
const QStringList kControls = {"lblDoelmap",          "editExportMap",     "btnSelectExportmap",
                               "cmbProfiel",          "btnProfileNew",     "btnProfileDelete",
                               "editNormalBreedte",   "editNormalHoogte",  "editJPGKwaliteit",
                               "editColor",           "btnColor",          "RadioTargetMap",
                               "RadioTargetSame",     "RadioTargetSubmap", "RadioTargetUpload",
                               "chkAddLogo",          "chkAddText",        "RadioRenameSame",
                               "RadioRenameGenerate", "RadioRenameUnique"};

// The fields that start the second column of the form, one below the other.
const QStringList kFirstFields = {"editExportMap", "cmbProfiel", "editNormalBreedte",
                                  "editJPGKwaliteit"};

}  // namespace

// Step 2 lines up its fields, keeps them in place and fits the smallest window.
class Step2LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // A new fixture for every slot keeps window sizes and radio choices of one test from carrying
    // into the next; cleanup destroys it.
    m_fx.emplace();
    QVERIFY(m_fx->ShowActive());
    auto* tabs = m_fx->Find<QTabWidget>("PageControl1");
    // Tab 1 is made visible and current so that step 2's controls are laid out and can be seen at
    // all.
    tabs->setTabVisible(1, true);
    tabs->setCurrentIndex(1);
  }
  void cleanup() { m_fx.reset(); }

  void everyControlFitsTheSmallestWindow() {
    m_fx->form->resize(650, 480);
    // QTRY_COMPARE retries until the form really has the asked size, so the checks below never run
    // on the old geometry.
    QTRY_COMPARE(m_fx->form->size(), QSize(650, 480));
    Settle();
    const QRect window = m_fx->form->rect();
    for (const QString& name : kControls) {
      const QWidget* control = m_fx->Find<QWidget>(name);
      QVERIFY2(control->isVisibleTo(m_fx->form.get()), qPrintable(name));
      // The control's rectangle in form coordinates; window.contains fails as soon as any edge
      // sticks out past the 650 x 480 form.
      const QRect shown(control->mapTo(m_fx->form.get(), QPoint(0, 0)), control->size());
      QVERIFY2(window.contains(shown) && VisibleInItsParents(control),
               qPrintable(QString("%1 at %2,%3 %4x%5")
                              .arg(name)
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())));
    }
  }

  void fieldsLineUp_data() { Sizes(); }
  void fieldsLineUp() {
    QFETCH(QSize, size);
    m_fx->form->resize(size);
    Settle();
    const int left = XOf("editExportMap");
    for (const QString& name : kFirstFields) QCOMPARE(XOf(name), left);
  }

  void targetChoiceMovesNothing_data() { Sizes(); }
  void targetChoiceMovesNothing() {
    QFETCH(QSize, size);
    m_fx->form->resize(size);
    Settle();
    const QList<QRect> before = Geometries();
    for (const char* radio :
         {"RadioTargetSame", "RadioTargetSubmap", "RadioTargetUpload", "RadioTargetMap"}) {
      // A click may show or hide controls that belong to one target; every listed control must
      // keep the rectangle it had before the first click.
      QTest::mouseClick(m_fx->Find<QRadioButton>(radio), Qt::LeftButton);
      Settle();
      const QList<QRect> after = Geometries();
      for (int i = 0; i < kControls.size(); ++i)
        QVERIFY2(after[i] == before[i],
                 qPrintable(QString("%1 after %2").arg(kControls[i], radio)));
    }
  }

  // Choosing a naming mode shows or hides the fields of generated names; the radio just
  // clicked, and everything else, stays where it was under the mouse.
  void namingChoiceMovesNothing_data() { Sizes(); }
  void namingChoiceMovesNothing() {
    QFETCH(QSize, size);
    m_fx->form->resize(size);
    Settle();
    const QList<QRect> before = Geometries();
    for (const char* name :
         {"RadioRenameGenerate", "RadioRenameUnique", "RadioRenameGenerate", "RadioRenameSame"}) {
      auto* radio = m_fx->Find<QRadioButton>(name);
      // The radio's centre on screen before the click; comparing it afterwards proves the radio
      // did not slide away from under the mouse. RadioRenameGenerate is clicked twice, so coming
      // back to it from another mode is checked too.
      const QPoint clicked_at = radio->mapToGlobal(radio->rect().center());
      QTest::mouseClick(radio, Qt::LeftButton, {}, radio->rect().center());
      Settle();
      QVERIFY(radio->isChecked());
      QCOMPARE(radio->mapToGlobal(radio->rect().center()), clicked_at);
      const QList<QRect> after = Geometries();
      for (int i = 0; i < kControls.size(); ++i)
        QVERIFY2(after[i] == before[i], qPrintable(QString("%1 after %2").arg(kControls[i], name)));
    }
  }

  // In a large window the options stay beside the fields instead of at the far edge.
  void largeWindowKeepsTheFormTogether() {
    m_fx->form->resize(1800, 1000);
    Settle();
    const QWidget* field = m_fx->Find<QWidget>("editColor");
    const int fields_right = field->mapTo(m_fx->form.get(), QPoint(field->width(), 0)).x();
    const int options_left = XOf("RadioTargetMap");
    // At 1800 x 1000 the right edge of editColor and the left edge of RadioTargetMap must stay
    // under 100 pixels apart.
    QVERIFY2(options_left - fields_right < 100,
             qPrintable(QString("%1 pixels apart").arg(options_left - fields_right)));
  }

 private:
  static void Sizes() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(650, 480);
    QTest::newRow("at start") << QSize(952, 665);
    QTest::newRow("large") << QSize(1600, 1000);
  }

  // Three rounds of flushing posted LayoutRequest events with a 20 ms wait, because one layout
  // pass can post new requests for nested layouts.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QTest::qWait(20);
    }
  }

  // Not scrolled or clipped out of sight by a parent.
  bool VisibleInItsParents(const QWidget* control) const {
    // visibleRegion holds only the parts not clipped by parents; an empty region or a bounding
    // rectangle smaller than rect() means the control is hidden or cut.
    return !control->visibleRegion().isEmpty() &&
           control->visibleRegion().boundingRect() == control->rect();
  }

  int XOf(const QString& name) const {
    // The left edge in form coordinates, so fields inside different parent widgets can be
    // compared.
    return m_fx->Find<QWidget>(name)->mapTo(m_fx->form.get(), QPoint(0, 0)).x();
  }

  QList<QRect> Geometries() const {
    QList<QRect> shown;
    for (const QString& name : kControls) {
      const QWidget* control = m_fx->Find<QWidget>(name);
      shown << QRect(control->mapTo(m_fx->form.get(), QPoint(0, 0)), control->size());
    }
    return shown;
  }

  // An optional so that init can build the fixture and cleanup destroy it around every test.
  std::optional<test::MainWindowFixture> m_fx;
};

}  // namespace fotoloom

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// Q_OBJECT sits in this .cpp file.
QTEST_MAIN(fotoloom::Step2LayoutTest)
#include "Step2LayoutTest.moc"
