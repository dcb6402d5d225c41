// Dragging the contrast slider of the photo editor across its whole range on a 24-megapixel
// photo (6000 x 4000) with mouse events at 125 per second: the longest time the UI thread went
// without turning its event loop (a 1 ms timer measures the gaps), how many views and how
// many full-size pictures were shown during the drag, and how long after the release the
// full-size picture of the last position was there. Then "Zwart/wit" and its undo: how long
// each took to its full-size picture, and the longest gap meanwhile.
// Offscreen platform.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

#include "core/settings/IniFile.h"
#include "gui/edit/EditorPicture.h"
#include "gui/edit/TFormImage.h"
#include "support/FolderOfPhotos.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kMoves = 250;
constexpr int kMoveMs = 8;

// Runs the event loop until `done` or the time is up; false when the time ran out.
template <typename Done>
bool Wait(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void Post(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QApplication::postEvent(
      widget, new QMouseEvent(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons,
                              Qt::NoModifier));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  const QString photo = home.filePath("foto.jpg");
  if (!fotoloom::bench::WriteDetailedPhoto(photo, kWidth, kHeight)) return 1;
  fotoloom::TIniFile settings(home.filePath("fotoloom.crp").toStdString());
  fotoloom::TFormImage editor(settings, nullptr);
  auto* slider = editor.findChild<QSlider*>("TrackBar1");
  auto* picture = editor.findChild<fotoloom::TEditorPicture*>("Image1");

  bool ok = false;
  QTimer::singleShot(0, [&] {
    if (!Wait([&] { return slider->isEnabled() && !editor.Computing(); }, 60000)) {
      editor.reject();
      return;
    }
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    const int y = handle.center().y();
    // From the handle in the middle to the left end, then to the right end.
    const int left = -handle.width();
    const int right = slider->width() + handle.width();

    QElapsedTimer gap, clock;
    qint64 longest_gap = 0;
    int shown = 0, views = 0;
    const fotoloom::TBitmap32* last_shown = picture->Picture();
    const fotoloom::TBitmap32* last_view = picture->Fitted();
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
      longest_gap = std::max(longest_gap, gap.restart());
      if (picture->Picture() != last_shown) {
        last_shown = picture->Picture();
        ++shown;
      }
      if (picture->Fitted() != last_view) {
        last_view = picture->Fitted();
        ++views;
      }
    });
    gap.start();
    clock.start();
    beat.start(1);
    Post(slider, QEvent::MouseButtonPress, handle.center(), Qt::LeftButton);
    int x = handle.center().x();
    for (int i = 1; i <= kMoves; ++i) {
      const int to = i <= kMoves / 4
                         ? handle.center().x() + (left - handle.center().x()) * i / (kMoves / 4)
                         : left + (right - left) * (i - kMoves / 4) / (kMoves - kMoves / 4);
      x = to;
      Post(slider, QEvent::MouseMove, {x, y}, Qt::LeftButton);
      QElapsedTimer step;
      step.start();
      while (step.elapsed() < kMoveMs) QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    Post(slider, QEvent::MouseButtonRelease, {x, y}, Qt::NoButton);
    const qint64 released = clock.elapsed();
    Wait([&] { return !editor.Computing(); }, 60000);
    const qint64 settled = clock.elapsed();
    Wait([&] { return false; }, 100);
    beat.stop();
    ok = slider->value() == slider->maximum();
    std::printf(
        "%dx%d photo, contrast slider dragged over its whole range (to %d) in %d mouse moves "
        "over %lld ms: longest UI-thread gap %lld ms; %d views and %d full-size pictures shown "
        "during the drag; last position at full size %lld ms after the release\n",
        kWidth, kHeight, slider->value(), kMoves, static_cast<long long>(released),
        static_cast<long long>(longest_gap), views, shown,
        static_cast<long long>(settled - released));
    // One step and its undo, each timed from the click until its full-size picture shows.
    QToolButton* undo = nullptr;
    for (QToolButton* button : editor.findChildren<QToolButton*>())
      if (button->defaultAction() && button->defaultAction()->objectName() == "actUndo")
        undo = button;
    auto* redo = editor.findChild<QAction*>("actRedo");
    auto timed_click = [&](QWidget* button, auto done) {
      longest_gap = 0;
      beat.start(1);
      gap.restart();
      const qint64 clicked = clock.elapsed();
      Post(button, QEvent::MouseButtonPress, button->rect().center(), Qt::LeftButton);
      Post(button, QEvent::MouseButtonRelease, button->rect().center(), Qt::NoButton);
      ok = ok && Wait([&] { return done() && !editor.Computing(); }, 60000);
      beat.stop();
      return std::pair(clock.elapsed() - clicked, longest_gap);
    };
    const fotoloom::TBitmap32* dragged = picture->Picture();
    const auto [grey_ms, grey_gap] = timed_click(editor.findChild<QPushButton*>("Button4"),
                                                 [&] { return picture->Picture() != dragged; });
    const auto [undo_ms, undo_gap] = timed_click(undo, [&] { return redo->isEnabled(); });
    std::printf(
        "then \"Zwart/wit\": full size after %lld ms, longest UI-thread gap %lld ms; undone by "
        "a click on \"Ongedaan maken\" (the drag's result computed anew from the photo): full "
        "size after %lld ms, longest UI-thread gap %lld ms\n",
        static_cast<long long>(grey_ms), static_cast<long long>(grey_gap),
        static_cast<long long>(undo_ms), static_cast<long long>(undo_gap));
    // Closed without the question about the changes.
    editor.done(QDialog::Rejected);
  });
  editor.Edit(photo);
  return ok ? 0 : 1;
}
