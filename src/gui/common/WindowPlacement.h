#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace fotoloom {

// `frame` made to fit `available`: no larger than it, and moved the least distance that puts
// it inside.
QRect FitInside(const QRect& frame, const QRect& available);

// Makes a window, frame and all, fit the available area of its screen (a window larger than
// the screen becomes smaller, below its minimum size if need be) and moves it inside.
void KeepOnScreen(QWidget* window);

// Moves a window to the middle of the screen it is on, made small enough to fit first.
void CentreOnScreen(QWidget* window);

// Keeps every window and dialog on its screen as it shows, also those that Qt makes (file,
// colour and input dialogs): a large window on a small or highly scaled screen would
// otherwise open with its title bar and buttons out of reach.
class WindowsOnScreen : public QObject {
 public:
  // Watches the windows of the whole application from now on.
  static void Watch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

// A dialog's frame: a title and a close button, no minimise or maximise buttons. Without
// these exact flags some window managers give a dialog the buttons of a main window.
void GiveDialogFrame(QWidget* dialog);

}  // namespace fotoloom
