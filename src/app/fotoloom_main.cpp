/*
 * Starts the program. "--version" and "--help" are answered on standard output before any display
 * is needed. Otherwise it builds the Qt application and hands the command-line files to a running
 * copy, if one takes them, and then ends. If none does, this copy listens for later starts, sets
 * up Dutch texts, wheel-to-arrow-key handling and window placement, and shows the main form with
 * the data folder and the arguments.
 */
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

#include "core/settings/DataFolder.h"
#include "gui/common/Artwork.h"
#include "gui/common/DutchLanguage.h"
#include "gui/common/WheelToArrowKeys.h"
#include "gui/common/WindowPlacement.h"
#include "gui/window/CommandLineFiles.h"
#include "gui/window/SingleInstance.h"
#include "gui/window/TFormMain.h"

namespace {

constexpr char kUsage[] =
    "Gebruik: fotoloom [BESTAND|MAP]... [/custom=kestrova]\n"
    "Opent Fotoloom met de foto's en mappen in de selectielijst. Draait Fotoloom al,\n"
    "dan gaan ze naar dat venster.\n"
    "\n"
    "  -h, --help     deze tekst\n"
    "      --version  het versienummer\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the application starts, so that they need no display.
  for (int i = 1; i < argc; ++i) {
    // Options after "--" are not looked at, so a file named "--help" given after it is opened, not
    // answered.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("fotoloom " FOTOLOOM_VERSION "\n", stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fotoloom"));
  // Lets the desktop match the window with its entry (icon, name) on Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral("nl.fotoloom.Fotoloom"));
  QApplication::setWindowIcon(fotoloom::ProgramIcon());
  // Drops the program's own name; the same list goes to the hand-over and to the form.
  const QStringList arguments = QApplication::arguments().mid(1);

  // A running Fotoloom takes the files and comes to the front; this start ends.
  fotoloom::TSingleInstance instance(fotoloom::TSingleInstance::DefaultServerName());
  if (instance.HandOver(fotoloom::CommandLineFiles(arguments, QDir::currentPath()))) return 0;
  instance.Listen();

  fotoloom::UseDutchLanguage();
  fotoloom::WheelToArrowKeys wheel_to_arrow_keys;
  // The filter is a local that lives until exec() returns, so it outlasts every event the
  // application sees.
  app.installEventFilter(&wheel_to_arrow_keys);
  fotoloom::WindowsOnScreen::Watch();

  const QString data_folder = QString::fromStdString(fotoloom::DataFolder());
  // Declared after `instance`, the form is destroyed before it, so the instance it serves outlives
  // it.
  fotoloom::TFormMain form(data_folder, arguments);
  form.ServeLaterStarts(instance);
  form.show();
  return QApplication::exec();
}
