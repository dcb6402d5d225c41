#include "gui/common/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace fotoloom {
namespace {

// The window manager's frame around the window; before the window first shows it is not
// known yet, so room for a title bar and thin borders is reserved.
QMargins FrameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  if (frame != inner)
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  constexpr int kBorder = 4;
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return {kBorder, kBorder + title, kBorder, kBorder};
}

// Fits the window's frame into `available` and returns where the frame now stands.
QRect FitFrame(QWidget* window, const QRect& available) {
  const QMargins margins = FrameMargins(window);
  const QRect frame(window->pos(), window->size().grownBy(margins));
  const QRect fitted = FitInside(frame, available);
  const QSize inner = fitted.size().shrunkBy(margins);
  if (inner != window->size()) {
    window->setMinimumSize(window->minimumSize().boundedTo(inner));
    window->resize(inner);
  }
  return fitted;
}

bool IsPlacedWindow(const QWidget* widget) {
  if (!widget->isWindow()) return false;
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

}  // namespace

QRect FitInside(const QRect& frame, const QRect& available) {
  const QSize size = frame.size().boundedTo(available.size());
  const int x =
      std::clamp(frame.x(), available.left(), available.left() + available.width() - size.width());
  const int y =
      std::clamp(frame.y(), available.top(), available.top() + available.height() - size.height());
  return {QPoint(x, y), size};
}

void KeepOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect fitted = FitFrame(window, screen->availableGeometry());
  if (fitted.topLeft() != window->pos()) window->move(fitted.topLeft());
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  QRect frame = FitFrame(window, available);
  frame.moveCenter(available.center());
  window->move(frame.topLeft());
}

void WindowsOnScreen::Watch() {
  qApp->installEventFilter(new WindowsOnScreen(qApp));
}

bool WindowsOnScreen::eventFilter(QObject* watched, QEvent* event) {
  // Shown, not yet on the screen: the place and size still change unseen.
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (IsPlacedWindow(widget)) KeepOnScreen(widget);
  }
  return false;
}

void GiveDialogFrame(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
}

}  // namespace fotoloom
