// The windows on a screen smaller than they are: 1600 x 1000 pixels at 200 %, which leaves
// 800 x 500 for the windows.
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "gui/common/WindowPlacement.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/MainWindowFixture.h"

namespace fotoloom {

class SmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  // The expected rectangles are traced against an available area from (0,40) to (800,500).
  void fitInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("fitted");
    // The available area: 800 x 460 below a panel of 40.
    QTest::newRow("inside") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
    // Size is capped at 800 x 460 first, then the frame moves to the area's top-left corner at
    // (0,40).
    QTest::newRow("too large") << QRect(-150, -126, 952, 665) << QRect(0, 40, 800, 460);
    // Only the width is capped, 1000 to 800, and x moves to 0; y stays because 100 + 200 fits
    // below 500.
    QTest::newRow("too wide") << QRect(50, 100, 1000, 200) << QRect(0, 100, 800, 200);
    QTest::newRow("over the left and top") << QRect(-30, 10, 300, 200) << QRect(0, 40, 300, 200);
    // Moved back by the overshoot: x becomes 800 - 300 = 500 and y becomes 500 - 200 = 300.
    QTest::newRow("over the right and bottom")
        << QRect(700, 450, 300, 200) << QRect(500, 300, 300, 200);
    // A frame far outside lands in the same bottom-right corner as one just over the edge.
    QTest::newRow("far away") << QRect(5000, 3000, 300, 200) << QRect(500, 300, 300, 200);
  }
  void fitInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, fitted);
    QCOMPARE(FitInside(frame, QRect(0, 40, 800, 460)), fitted);
  }

  // The main window opens whole on the screen, title bar and "Ga verder" in reach.
  void theMainWindowOpensWhole() {
    test::MainWindowFixture fx;
    QVERIFY(fx.ShowActive());
    const QRect available = fx.form->screen()->availableGeometry();
    QCOMPARE(available.size(), QSize(800, 500));
    // The frame geometry includes the title bar, so this also proves the title bar is reachable.
    QVERIFY2(available.contains(fx.form->frameGeometry()), qPrintable(Shown(fx.form.get())));
    auto* next = fx.Find<QPushButton>("btnNext");
    const QRect button(next->mapTo(fx.form.get(), QPoint(0, 0)), next->size());
    QVERIFY(fx.form->rect().contains(button));
    // Equal bounding rectangles mean no part of the button is clipped by its parents.
    QCOMPARE(next->visibleRegion().boundingRect(), next->rect());
  }

  // A dialog larger than the screen, or placed partly off it, shows whole on it.
  void aDialogShowsWholeOnTheScreen_data() {
    QTest::addColumn<QRect>("placed");
    QTest::newRow("too large") << QRect(-100, -100, 1200, 900);
    QTest::newRow("over the edge") << QRect(650, 420, 300, 200);
  }
  void aDialogShowsWholeOnTheScreen() {
    QFETCH(QRect, placed);
    QDialog dialog;
    dialog.setMinimumSize(placed.size());
    dialog.setGeometry(placed);
    dialog.show();
    // The frame geometry is compared only after the window is exposed, when placement has taken
    // effect.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()),
             qPrintable(Shown(&dialog)));
  }

 private:
  // Formats the frame as "W x H at X,Y" for failure messages.
  static QString Shown(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    return QString("%1 x %2 at %3,%4")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y());
  }
};

}  // namespace fotoloom

int main(int argc, char** argv) {
  QTemporaryDir folder;
  const QString config = folder.filePath("screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(R"({"screens": [{"name": "small", "width": 1600, "height": 1000}]})") < 0)
    qFatal("cannot write the screen's description");
  file.close();
  // Both variables must be set before QApplication is constructed, since the platform reads them
  // at startup; a scale of 2 turns 1600 x 1000 into 800 x 500.
  qputenv("QT_QPA_PLATFORM", QFile::encodeName("offscreen:configfile=" + config));
  qputenv("QT_SCALE_FACTOR", "2");
  const fotoloom::test::TemporaryHome temporary_home;
  QApplication app(argc, argv);
  // Fonts are laid out at 96 DPI, so text sizes do not depend on the reported screen resolution.
  app.setAttribute(Qt::AA_Use96Dpi, true);
  fotoloom::SmallScreenTest test_object;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test_object, argc, argv);
}

#include "SmallScreenTest.moc"
