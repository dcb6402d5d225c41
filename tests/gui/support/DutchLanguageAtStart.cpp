// Linked into every window test: the tests see the window in Dutch and placed on the screen,
// as the program shows it.
#include <QCoreApplication>

#include "gui/common/DutchLanguage.h"
#include "gui/common/WindowPlacement.h"

namespace {

void StartAsTheProgramDoes() {
  fotoloom::UseDutchLanguage();
  fotoloom::WindowsOnScreen::Watch();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartAsTheProgramDoes)
