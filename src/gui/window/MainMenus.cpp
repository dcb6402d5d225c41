/*
 * Builds the main window's three context menus from tables of items and returns them, with every
 * item's QAction recorded in a MainMenus field. BuildMenu walks one table in order, turning each
 * entry into a named action with an optional shortcut, or into a separator. BuildMainMenus hands
 * it the selection, results and browser tables. No action is connected to anything here; the
 * window and its helpers do that later.
 */
#include "gui/window/MainMenus.h"

#include <QMenu>

namespace fotoloom {
namespace {

// One row of a menu table: `name` becomes the action's object name, `caption` its text, and
// `shortcut`, when set, its key.
struct Item {
  const char* name;  // nullptr: a separator
  const char* caption;
  const char* shortcut;
  QAction** action = nullptr;  // where the item is kept, when a page carries it out
};

// The menu is parented to `owner`, and its items appear in table order. A separator row only adds
// a separator: its `action` stays nullptr, so nothing is written for it.
QMenu* BuildMenu(QWidget* owner, const char* name, std::initializer_list<Item> items) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QString::fromLatin1(name));
  for (const Item& item : items) {
    if (!item.name) {
      menu->addSeparator();
      continue;
    }
    // The caption is read as UTF-8 so that the apostrophe of "Foto's" and any other non-ASCII text
    // survive; names and shortcuts are read as Latin-1.
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    if (item.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    // Writes the new action's address into the caller's MainMenus field before BuildMenu returns.
    if (item.action) *item.action = action;
  }
  return menu;
}

}  // namespace

MainMenus BuildMainMenus(QWidget* owner) {
  // All three pointers null, with `action` left at nullptr, so BuildMenu takes it as a separator.
  constexpr Item separator = {nullptr, nullptr, nullptr};
  MainMenus menus;
  // The seventeen QAction fields of MainMenus are each filled by exactly one row of the three
  // tables below: five here, ten in the results menu and two in the browser menu.
  menus.selection =
      BuildMenu(owner, "PopupMenuSelection",
                {{"acVerwijderen", "Selectie verwijderen", nullptr, &menus.remove_selection},
                 {"acAllesVerwijderen", "Alles verwijderen", nullptr, &menus.remove_all},
                 separator,
                 {"Afbeeldingroteren1", "Afbeelding roteren", "F5", &menus.rotate_selection},
                 {"Afbeeldingbewerken2", "Afbeelding bewerken", "F9", &menus.edit_selection},
                 separator,
                 {"Mapopenen1", "Map openen", nullptr, &menus.open_folder}});
  menus.results =
      BuildMenu(owner, "PopupMenuResults",
                {{"Maplinkkopieeren1", "Map link kopieeren", nullptr, &menus.copy_folder_link},
                 {"Bestandsnaamwijzigen1", "Bestandsnaam wijzigen", "F2", &menus.rename_result},
                 separator,
                 {"Alleregelsaanvinken1", "Alle regels aanvinken", nullptr, &menus.check_all},
                 {"Alleregelsuitvinken1", "Alle regels uitvinken", nullptr, &menus.uncheck_all},
                 separator,
                 {"Emailinstellingen1", "Email gegevens instellen", nullptr, &menus.email_settings},
                 {"FTPgegevensinstellen", "FTP gegevens instellen", nullptr, &menus.ftp_settings},
                 separator,
                 {"Roteren90graden", "Afbeelding roteren", "F5", &menus.rotate_result},
                 {"Afbeeldingbewerken1", "Afbeelding bewerken", "F9", &menus.edit_result},
                 separator,
                 {"Fotosexporteren1", "Foto's exporteren...", nullptr, &menus.export_photos},
                 {"Mapopenen2", "Map openen", nullptr, &menus.open_folder_field}});
  menus.browser = BuildMenu(owner, "PopupMenuBrowser",
                            {{"Toevoegen1", "Toevoegen", nullptr, &menus.add_selected},
                             {"Allestoevoegen1", "Alles toevoegen", nullptr, &menus.add_all}});
  return menus;
}

}  // namespace fotoloom
