// Linked into every window test. Qt's offscreen platform has a screen of 800 x 800 pixels,
// smaller than the main window's size at start, which the window would shrink to fit; the
// tests run on a desktop's screen instead (desktop-screen.json), unless the environment
// already describes one.
#include <QByteArray>
#include <QtGlobal>

namespace {

// Before main, so that it is in place when the application picks its platform.
const bool kDesktopScreen = [] {
  if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return false;
  return qputenv("QT_QPA_PLATFORM",
                 QByteArray("offscreen:configfile=") + FOTOLOOM_TEST_SCREEN_CONFIG);
}();

}  // namespace
