/*
 * Drives the settings dialog TFormInstellingen with real mouse and keyboard events in a Qt Test
 * suite, covering its website-group, FTP, e-mail and e-mail-settings pages as a user meets them.
 * Small helpers find named controls (aborting the run when one is missing), click, retype, pick
 * combo-box entries and open the main window's result menu. WhenDialogShows runs the checks inside
 * the dialog's own modal loop and closes the dialog afterwards. test::ScriptedMessages answers
 * message boxes in order and records what was asked, which is how the tests read the dialog's
 * warnings. FTP checks run against loopback servers, and most tests end by comparing the TSettings
 * record, the settings file on disk or a save counter with what is expected.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/settings/IniFile.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsScramble.h"
#include "gui/common/PhotoListModel.h"
#include "gui/publish/TFormInstellingen.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/MainWindowFixture.h"
#include "gui/support/ModalDialogs.h"
#include "gui/support/ScriptedMessages.h"
#include "gui/window/UploadCommand.h"
#include "support/LoopbackServers.h"
#include "support/TempDir.h"

// Registers TSettingsPage with Qt's meta-type system. Without it, cancelStoresNothing_data could
// not declare it as a QTest data column, and QFETCH could not read it back.
Q_DECLARE_METATYPE(fotoloom::TSettingsPage)

namespace fotoloom {
namespace {

// Looks up a descendant by object name at any depth. If two controls share a name, Qt does not fix
// which one comes back, so the names used here must be unique within the window.
template <typename Widget>
Widget* Find(const QWidget* window, const char* name) {
  auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
  // qFatal ends the whole run instead of returning null, so every caller dereferences the result
  // without a check.
  if (!found) qFatal("no control named %s", name);
  return found;
}

void Click(const QWidget* window, const char* name) {
  // QTest presses at the widget's centre by default. Taking a QAbstractButton lets push buttons,
  // tool buttons and check boxes all go through here.
  QTest::mouseClick(Find<QAbstractButton>(window, name), Qt::LeftButton);
}

// Clicks on the indicator of a check box or radio button, which may stand far left of the
// middle of a wide control.
void ClickOption(const QWidget* window, const char* name) {
  auto* option = Find<QAbstractButton>(window, name);
  // The point is eight pixels from the left edge at half height. On a control 400 pixels wide, the
  // centre (200) can lie right of the label, where a press does not toggle the button.
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

// Clicks into the field and types the new text over the old one.
void Retype(const QWidget* window, const char* name, const QString& text) {
  auto* field = Find<QLineEdit>(window, name);
  // The click gives the field focus as a user's click would, before the keys arrive.
  QTest::mouseClick(field, Qt::LeftButton);
  // Ctrl+A selects the old text and Delete clears it. An empty `text` therefore leaves the field
  // empty, which ftpPageIsSavedToTheFileAtOnce relies on for the user name.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  // Typed keys raise the editing signals that a plain setText would skip, so the dialog reacts as
  // it would to a user.
  QTest::keyClicks(field, text);
}

// Opens the box's list and clicks the choice in it, as a user does.
bool Choose(const QWidget* window, const char* name, const QString& choice) {
  auto* box = Find<QComboBox>(window, name);
  QTest::mouseClick(box, Qt::LeftButton);
  QAbstractItemView* list = box->view();
  // The popup list is its own window and must be mapped before a click can reach it.
  if (!QTest::qWaitForWindowExposed(list->window())) return false;
  // If `choice` is not in the box, findText gives -1 and the model index is invalid. The click
  // then lands at a meaningless point, and the check at the end returns false.
  const QPoint where = list->visualRect(list->model()->index(box->findText(choice), 0)).center();
  // The box ignores a release that comes too soon after it opened unless the mouse moved,
  // and the pointer may already stand where the choice is.
  QTest::mouseMove(list->viewport(), where + QPoint(0, 2));
  QTest::mouseMove(list->viewport(), where);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
  // Both conditions must hold: the box shows the choice and the popup has closed. This lets a
  // caller's QVERIFY catch a click that missed.
  return box->currentText() == choice && !list->isVisible();
}

// The pages a user can see: the dialog shows exactly one.
QStringList VisiblePages(const QWidget* window) {
  // Hidden tabs still count in count(), so visibility is asked tab by tab. Each visible tab
  // contributes its page widget's object name, for example "tsFTP".
  auto* pages = Find<QTabWidget>(window, "PageControl1");
  QStringList visible;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->isTabVisible(i)) visible.append(pages->widget(i)->objectName());
  return visible;
}

// Opens the result list's menu over the main window and clicks one of its items.
void ClickResultMenuItem(test::MainWindowFixture& main, const char* item_name) {
  auto* menu = main.form->findChild<QMenu*>(QStringLiteral("PopupMenuResults"));
  auto* item = menu->findChild<QAction*>(QString::fromLatin1(item_name));
  if (!item) qFatal("no menu item %s", item_name);
  // Maps a fixed point inside the main window to global coordinates so the menu opens over the
  // window under test.
  menu->popup(main.form->mapToGlobal(QPoint(100, 100)));
  // A click sent before the menu is mapped would be lost, so the run stops here instead.
  if (!QTest::qWaitForWindowExposed(menu)) qFatal("the menu does not show");
  // Clicking the item's rectangle triggers the action as a user would. When the action opens a
  // modal dialog, this call returns only after that dialog closes, so the WhenDialogShows hook
  // must be set before it.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  // A short write counts as a failure too, so a test never starts from a truncated settings file.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write");
}

// Acts on the settings dialog when it shows modally; closes it afterwards if a failed check
// in `act` left it open, so that a failure never leaves the test waiting.
void WhenDialogShows(std::function<void(TFormInstellingen*)> act) {
  // `act` is moved into the hook, so the caller's lambda and the variables it captures by
  // reference must outlive the modal show.
  test::WhenModalShows<TFormInstellingen>([act = std::move(act)](TFormInstellingen* dialog) {
    // A failing QVERIFY or QCOMPARE inside `act` returns from it early, leaving the dialog open.
    act(dialog);
    // Rejecting only a dialog that is still visible leaves an accepted result untouched. Without
    // it, the modal loop of a failed check would never end.
    if (dialog->isVisible()) dialog->reject();
  });
}

// A port on 127.0.0.1 that takes connections and never says a word: a server that hangs.
class SilentServer {
 public:
  // The zeroed address leaves the port at 0, so the kernel picks a free port on the loopback
  // address. getsockname then reads that port back.
  SilentServer() : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // listen lets the kernel complete up to a backlog of connections without any accept. A client
    // therefore connects but never gets a greeting.
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(m_socket, 4) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      qFatal("no silent server");
    m_port = ntohs(address.sin_port);
  }
  // Copying is deleted, so the descriptor is closed exactly once.
  ~SilentServer() { close(m_socket); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int Port() const { return m_port; }

 private:
  int m_socket;
  int m_port = 0;
};

// The FTP page of a dialog on `settings`, shown and active.
std::unique_ptr<TFormInstellingen> ShowFtpPage(TSettings& settings) {
  // The save callback does nothing, and the dialog is shown rather than executed. The caller
  // drives it directly and owns it through the returned pointer.
  auto dialog = std::make_unique<TFormInstellingen>(
      settings, [] {}, nullptr);
  dialog->ShowPage(TSettingsPage::Ftp);
  dialog->show();
  dialog->activateWindow();
  // The window must be active so that later clicks and keystrokes reach its controls.
  if (!QTest::qWaitForWindowActive(dialog.get())) qFatal("the dialog does not show");
  return dialog;
}

QString Loopback(int port) {
  return QStringLiteral("127.0.0.1:%1").arg(port);
}

QStringList Texts(const test::ScriptedMessages& messages) {
  QStringList texts;
  // Keeps the order in which the dialog asked, so comparisons with expected lists check the
  // sequence as well as the texts.
  for (const MessageRequest& request : messages.asked) texts.append(request.text);
  return texts;
}

// Exact texts of the FTP test button's outcomes, compared whole in the tests below.
const QString kConnected = QStringLiteral("Verbinding is geslaagd!");
const QString kNoConnection =
    QStringLiteral("Kan geen verbinding maken! Controleer de ftp gegevens!");
const QString kUnknownStartFolder =
    QStringLiteral("Startmap is onbekend. Vb: www/fotos_artikelen/");

QByteArray Scrambled(const char* plain) {
  // Settings files store these values in scrambled form under kSettingsKey. Writing them this way
  // lets LoadSettings read them as the dialog's own save would.
  return QByteArray::fromStdString(ScrambleSetting(plain, kSettingsKey));
}

}  // namespace

// A Qt Test object: each private slot is one test function, and a slot ending in _data supplies
// the rows its namesake runs once each.
class SettingsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The four checks in their order, each keeping the dialog open with the focus where the
  // fault is; "&" in any of the three fields leaves the focus on the save button.
  void websitePageChecks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "U heeft geen code ingevuld!"
                               << "editCode";
    QTest::newRow("blank code") << "  "
                                << "Zomer"
                                << "Gent"
                                << "U heeft geen code ingevuld!"
                                << "editCode";
    QTest::newRow("no description") << "Z24"
                                    << ""
                                    << "Gent"
                                    << "U heeft geen omschrijving ingevuld!"
                                    << "editOmschrijving";
    QTest::newRow("blank description") << "Z24"
                                       << "   "
                                       << ""
                                       << "U heeft geen omschrijving ingevuld!"
                                       << "editOmschrijving";
    QTest::newRow("no location") << "Z24"
                                 << "Zomer"
                                 << " "
                                 << "U heeft geen lokatie ingevuld!"
                                 << "editLokatie";
    QTest::newRow("& in location") << "Z24"
                                   << "Zomer"
                                   << "Gent&Brugge"
                                   << "U mag geen & teken gebruiken!"
                                   << "btnOpslaan";
    QTest::newRow("& in code") << "&"
                               << "Zomer"
                               << "Gent"
                               << "U mag geen & teken gebruiken!"
                               << "btnOpslaan";
    QTest::newRow("& in description") << "Z24"
                                      << "Zon & zee"
                                      << "Gent"
                                      << "U mag geen & teken gebruiken!"
                                      << "btnOpslaan";
    // Spaces around the code pass the blank check, and the accepted group keeps them.
    QTest::newRow("all right") << " Z24 "
                               << "Zomer"
                               << "Gent"
                               << ""
                               << "";
  }

  void websitePageChecks() {
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(QString, location);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // A default record that the website page must never change, whichever row runs.
    TSettings settings;
    int saves = 0;
    // The callback counts saves. The website page is expected to call it in no row.
    TFormInstellingen dialog(
        settings, [&] { ++saves; }, nullptr);
    dialog.ShowPage(TSettingsPage::Website);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Retype(&dialog, "editCode", code);
    Retype(&dialog, "editOmschrijving", description);
    Retype(&dialog, "editLokatie", location);

    // One Ok answers the single warning a failing row expects.
    test::ScriptedMessages messages({MessageAnswer::Ok});
    Click(&dialog, "btnOpslaan");
    // An empty expected message marks the row whose input passes all checks, so the dialog accepts
    // and closes.
    if (message.isEmpty()) {
      QVERIFY(messages.asked.isEmpty());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(!dialog.isVisible());
      const TWebsiteGroup group = dialog.WebsiteGroup();
      QCOMPARE(group.code, code);  // as typed: only the check trims
      QCOMPARE(group.location, location);
    } else {
      QCOMPARE(messages.asked.size(), 1);
      QCOMPARE(messages.asked[0].type, MessageType::Warning);
      QCOMPARE(messages.asked[0].text, message);
      QCOMPARE(messages.asked[0].buttons, MessageButtons::Ok);
      QVERIFY(dialog.isVisible());
      // The focus check tells which of the four checks fired. The three "&" rows differ only by
      // field, and all leave focus on the save button.
      QCOMPARE(QApplication::focusWidget()->objectName(), focus);
      // The dialog does not trim or clear the typed location when it refuses the save.
      QCOMPARE(Find<QLineEdit>(&dialog, "editLokatie")->text(), location);
    }
    // Compares the whole record with a default one. Either outcome on this page leaves the
    // settings as they were.
    QCOMPARE(settings, TSettings{});
    QCOMPARE(saves, 0);
  }

  // The opener shows the group values with their captions and gets back what was confirmed;
  // a group without a date proposes today, one with a date keeps it.
  void websiteOpenerFillsAndReadsTheGroup() {
    TSettings settings;
    // No date is given, so the dialog has to propose one.
    TWebsiteGroup group{.code = "Z24", .description = "Zomer", .location = "Gent"};
    QDate shown_date;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Vul de website gegevens in..."));
      QCOMPARE(Find<QPushButton>(dialog, "btnOpslaan")->text(), QStringLiteral("Opslaan"));
      QCOMPARE(VisiblePages(dialog), QStringList{"tsWebsite"});
      QCOMPARE(Find<QLineEdit>(dialog, "editOmschrijving")->text(), QStringLiteral("Zomer"));
      shown_date = Find<QDateEdit>(dialog, "editDatum")->date();
      // Ticks the option so that add_to_group must come back true, and stay ticked on the second
      // show below.
      ClickOption(dialog, "chkAddGroup");
      Retype(dialog, "editLokatie", QStringLiteral("Brugge"));
      Click(dialog, "btnOpslaan");
    });
    // OpenSettingsDialog returns true here because the save button accepted the dialog, and it
    // writes the confirmed values back into `group`.
    QVERIFY(OpenSettingsDialog(TSettingsPage::Website, settings, {}, nullptr, &group));
    QCOMPARE(shown_date, QDate::currentDate());
    QCOMPARE(group.location, QStringLiteral("Brugge"));
    QCOMPARE(group.date, QDate::currentDate());
    QVERIFY(group.add_to_group);

    // A fixed date for the second pass: 1 May 2024 must be shown and kept rather than replaced by
    // today.
    group.date = QDate(2024, 5, 1);
    QString shown_text, calendar_month;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      auto* date = Find<QDateEdit>(dialog, "editDatum");
      shown_date = date->date();
      // In Dutch, in the field and in the calendar that its arrow opens.
      shown_text = date->text();
      // Six pixels from the right edge at half height lands on the drop-down arrow, which opens
      // the calendar popup.
      QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
      // The popup appears after the event loop runs, so the check retries until it does.
      QTRY_VERIFY(date->calendarWidget()->isVisible());
      calendar_month =
          date->calendarWidget()->findChild<QToolButton*>("qt_calendar_monthbutton")->text();
      // Escape closes the calendar without picking a day, so the date stays 1 May.
      QTest::keyClick(date->calendarWidget(), Qt::Key_Escape);
      QVERIFY(Find<QCheckBox>(dialog, "chkAddGroup")->isChecked());
      Click(dialog, "btnOpslaan");
    });
    QVERIFY(OpenSettingsDialog(TSettingsPage::Website, settings, {}, nullptr, &group));
    QCOMPARE(shown_date, QDate(2024, 5, 1));
    // The field shows day-month-year with dashes: 1 May 2024 becomes "01-05-2024".
    QCOMPARE(shown_text, QStringLiteral("01-05-2024"));
    QCOMPARE(calendar_month, QStringLiteral("mei"));
    QCOMPARE(group.date, QDate(2024, 5, 1));
  }

  // The menu item opens the FTP page of a file written before the connection choices
  // existed; the save writes the six fields and the new choices to the file at once,
  // including a field made empty.
  void ftpPageIsSavedToTheFileAtOnce() {
    test::MainWindowFixture main;
    QDir().mkpath(main.DataFolder());
    // The file holds only host, user name and password. The dialog must fall back to plain FTP
    // without passive mode for the two missing choices.
    WriteFile(main.SettingsFile(), "[Settings]\nHost=" + Scrambled("ftp.oud.nl") +
                                       "\nUsername=" + Scrambled("jan") +
                                       "\nPassword=" + Scrambled("geheim") + "\n");
    QVERIFY(main.ShowActive());
    // The main window's next button serves as a busy sign: it must be disabled while the dialog is
    // open and enabled again afterwards.
    auto* next = main.Find<QPushButton>(QStringLiteral("btnNext"));

    bool was_busy = false;
    QStringList pages, fields;
    QString caption, save_caption, protocol;
    bool passive = true;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      // Read inside the modal show, while the dialog is still open.
      was_busy = !next->isEnabled();
      caption = dialog->windowTitle();
      save_caption = Find<QPushButton>(dialog, "btnOpslaan")->text();
      pages = VisiblePages(dialog);
      // Field order host, user name, password, start folder. The start folder is absent from the
      // file and so shows as "".
      for (const char* name : {"editHost", "editUsername", "editPassword", "editStartdir"})
        fields.append(Find<QLineEdit>(dialog, name)->text());
      protocol = Find<QComboBox>(dialog, "cmbVerbinding")->currentText();
      passive = Find<QCheckBox>(dialog, "chkPassieveModus")->isChecked();
      QCOMPARE(Find<QLineEdit>(dialog, "editPassword")->echoMode(), QLineEdit::Password);

      QVERIFY(Choose(dialog, "cmbVerbinding", QStringLiteral("FTP met TLS (FTPES)")));
      ClickOption(dialog, "chkPassieveModus");
      Retype(dialog, "editHost", QStringLiteral("ftp.nieuw.nl"));
      // Empties the user name. The file must then hold an empty value rather than keep "jan".
      Retype(dialog, "editUsername", QString());
      Retype(dialog, "editStartdir", QStringLiteral("www/fotos/"));
      Retype(dialog, "editScriptLine", QStringLiteral("https://nieuw.nl/foto.php?f=%s"));
      Retype(dialog, "editScript", QStringLiteral("https://nieuw.nl/klaar.php"));
      Click(dialog, "btnOpslaan");
    });
    // Opens the dialog through the result menu, as a user would. The checks above run inside this
    // call.
    ClickResultMenuItem(main, "FTPgegevensinstellen");

    // Retries until the hook has run, in case the action is handled after the click returns.
    QTRY_VERIFY(!pages.isEmpty());
    QVERIFY(was_busy);
    QCOMPARE(caption, QStringLiteral("FTP Gegevens"));
    QCOMPARE(save_caption, QStringLiteral("Opslaan"));
    QCOMPARE(pages, QStringList{"tsFTP"});
    QCOMPARE(fields, (QStringList{"ftp.oud.nl", "jan", "geheim", ""}));
    QCOMPARE(protocol, QStringLiteral("FTP"));
    QVERIFY(!passive);
    QTRY_VERIFY(next->isEnabled());

    // Reads the file from disk afresh. Seeing the new values there proves the save wrote them
    // before any later save or exit.
    const TSettings stored = LoadSettings(TIniFile(main.SettingsFile().toStdString()));
    QCOMPARE(stored.Host, "ftp.nieuw.nl");
    QCOMPARE(stored.Username, "");
    // The password field was not touched, so its old value is written back unchanged.
    QCOMPARE(stored.Password, "geheim");
    QCOMPARE(stored.Startdir, "www/fotos/");
    QCOMPARE(stored.ScriptLine, "https://nieuw.nl/foto.php?f=%s");
    QCOMPARE(stored.Script, "https://nieuw.nl/klaar.php");
    QCOMPARE(stored.FtpProtocol, TFtpProtocol::Ftpes);
    QVERIFY(stored.FtpPassive);
    // The main window's own record is updated too, not only the file.
    QCOMPARE(main.form->Settings().Host, "ftp.nieuw.nl");
  }

  // In the custom mode the upload asks for the group on the website page: closing it ends
  // the command with nothing kept; a confirmed group is kept and the upload goes on.
  void groupUploadAsksOnTheWebsitePage() {
    test::MainWindowFixture main;
    // Replaces the fixture's window with one started with the custom-mode argument; the tests
    // below depend on that mode asking for the group.
    main.form = std::make_unique<TFormMain>(main.DataFolder(), QStringList{"-custom=kestrova"});
    QVERIFY(main.ShowActive());
    // Enables the result commands, switches Notebook1 to its second page and adds a checked photo,
    // so the upload has something to send.
    main.form->SetResultCommandsEnabled(true);
    main.Find<QStackedWidget>(QStringLiteral("Notebook1"))->setCurrentIndex(1);
    main.AddPhoto(main.Home() + '/', QStringLiteral("a.jpg"), QStringLiteral("ListView3"));
    qobject_cast<TPhotoListModel*>(main.Find<QTreeView>(QStringLiteral("ListView3"))->model())
        ->SetChecked(0, true);
    TSettings& settings = main.form->Settings();
    settings.Host = "127.0.0.1:1";  // refuses at once
    settings.Username = "jan";
    settings.Password = "geheim";
    auto* upload = main.Find<QPushButton>(QStringLiteral("btnUploaden"));

    QString caption;
    QDate proposed;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      caption = dialog->windowTitle();
      proposed = Find<QDateEdit>(dialog, "editDatum")->date();
      Retype(dialog, "editCode", QStringLiteral("Z24"));
      // Closing after typing a code: the typed code must not reach the upload command's group.
      Click(dialog, "btnClose");
    });
    {
      // One Yes answers the confirmation before the upload. The scope ends this script before the
      // next one starts.
      test::ScriptedMessages messages({MessageAnswer::Yes});
      QTest::mouseClick(upload, Qt::LeftButton);
      QCOMPARE(messages.asked.size(), 1);  // the confirmation before it
    }
    QCOMPARE(caption, QStringLiteral("Vul de website gegevens in..."));
    QCOMPARE(proposed, QDate::currentDate());
    // An empty code together with no progress window shows the command ended without connecting.
    QVERIFY(main.form->Upload().Group().code.isEmpty());
    QVERIFY(!main.form->Upload().ProgressWindow());

    WhenDialogShows([&](TFormInstellingen* dialog) {
      Retype(dialog, "editCode", QStringLiteral("Z24"));
      Retype(dialog, "editOmschrijving", QStringLiteral("Zomer"));
      Retype(dialog, "editLokatie", QStringLiteral("Gent"));
      Click(dialog, "btnOpslaan");
    });
    // Yes confirms the upload; No answers the question that follows the refused connection.
    test::ScriptedMessages messages({MessageAnswer::Yes, MessageAnswer::No});
    QTest::mouseClick(upload, Qt::LeftButton);
    QCOMPARE(main.form->Upload().Group().code, QStringLiteral("Z24"));
    // The date was never touched in the dialog, so the group carries the proposed date, today.
    QCOMPARE(main.form->Upload().Group().date, QDate::currentDate());
    QVERIFY(main.form->Upload().ProgressWindow());
    // The refused connection's question ends the run.
    QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 2, 30000);
  }

  // The connection kind and the passive mode saved on the FTP page are what the upload uses:
  // FTPES asks a plain server for TLS and gives up, passive FTP sends over EPSV or PASV.
  void savedConnectionReachesTheUpload_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("command");
    QTest::newRow("FTPES to a plain server")
        << "FTP met TLS (FTPES)" << false
        << "Kan geen verbinding maken met de host. Wilt u nu de FTP gegevens controleren?"
        << "AUTH (TLS|SSL)";
    QTest::newRow("passive FTP") << "FTP" << true << "Het uploaden van de bestanden is voltooid!"
                                 << "EPSV|PASV";
  }

  void savedConnectionReachesTheUpload() {
    QFETCH(QString, connection);
    QFETCH(bool, passive);
    QFETCH(QString, closing);
    QFETCH(QString, command);
    const test::TempDir photos;
    const test::TempDir servers;
    // An FTP server on a loopback port, serving the temporary folder.
    const test::FtpServer ftp(servers.Path());
    // A 20000-byte file of 'x' as the photo to upload.
    test::WriteFileBytes(photos.File("a.jpg"), std::vector<uint8_t>(20000, 'x'));
    test::MainWindowFixture main;
    QVERIFY(main.ShowActive());
    main.form->SetResultCommandsEnabled(true);
    main.Find<QStackedWidget>(QStringLiteral("Notebook1"))->setCurrentIndex(1);
    main.AddPhoto(QString::fromStdString(photos.Path() + "/"), QStringLiteral("a.jpg"),
                  QStringLiteral("ListView3"));
    qobject_cast<TPhotoListModel*>(main.Find<QTreeView>(QStringLiteral("ListView3"))->model())
        ->SetChecked(0, true);
    TSettings& settings = main.form->Settings();
    settings.Host = "127.0.0.1:" + std::to_string(ftp.Port());
    settings.Username = test::FtpServer::kUser;
    settings.Password = test::FtpServer::kPassword;

    // The choices are made and saved through the FTP page, so the upload can only see them through
    // the saved settings.
    WhenDialogShows([&](TFormInstellingen* dialog) {
      QVERIFY(Choose(dialog, "cmbVerbinding", connection));
      if (passive) ClickOption(dialog, "chkPassieveModus");
      Click(dialog, "btnOpslaan");
    });
    ClickResultMenuItem(main, "FTPgegevensinstellen");
    // Retries until the save has reached the main window's record.
    QTRY_COMPARE(settings.FtpPassive, passive);

    // Yes confirms the upload; No answers the closing question, which is the second message asked.
    test::ScriptedMessages messages({MessageAnswer::Yes, MessageAnswer::No});
    QTest::mouseClick(main.Find<QPushButton>(QStringLiteral("btnUploaden")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 2, 30000);
    QCOMPARE(messages.asked[1].text, closing);
    // The pattern is anchored at the start of a command line. For the FTPES row it becomes "^(AUTH
    // (TLS|SSL))", which matches "AUTH TLS".
    const QRegularExpression sent(QStringLiteral("^(%1)").arg(command));
    bool sent_command = false;
    for (const std::string& line : ftp.Commands())
      sent_command |= sent.match(QString::fromStdString(line)).hasMatch();
    QVERIFY(sent_command);
    // Only the passive row completes the transfer. After FTPES fails there must be no file on the
    // server.
    QCOMPARE(QFile::exists(QString::fromStdString(ftp.Root() + "a.jpg")), passive);
  }

  // The SMTP panel follows the stored choice and each click on the radio buttons; the save
  // keeps the choice and the SMTP fields in the record, and the file waits for the next save.
  void emailSettingsPanelFollowsTheRadioButtons_data() {
    QTest::addColumn<bool>("use_mail_program");
    QTest::newRow("mail program stored") << true;
    QTest::newRow("built-in client stored") << false;
  }

  void emailSettingsPanelFollowsTheRadioButtons() {
    QFETCH(bool, use_mail_program);
    test::MainWindowFixture main;
    QDir().mkpath(main.DataFolder());
    // Only the choice and the host are in the file. The port, security, user and size fields must
    // come from the dialog's defaults.
    WriteFile(main.SettingsFile(), QByteArray("[Settings]\nEmailUseOutLook=") +
                                       (use_mail_program ? "1" : "0") +
                                       "\nEmailHost=smtp.oud.nl\n");
    QVERIFY(main.ShowActive());
    // Snapshot of the file's bytes before the dialog, used later to show that the save did not
    // touch the file.
    const QByteArray file_before = [&] {
      QFile file(main.SettingsFile());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QString caption, port, security;
    int max_mb = 0;
    bool size_field_fits = false;
    bool panel_at_start = false, panel_after_outlook = true, panel_after_fotoloom = false;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      caption = dialog->windowTitle();
      auto* panel = Find<QWidget>(dialog, "panelEmailInstellingen");
      // At start the SMTP panel must match the stored choice: visible only when the built-in
      // client is stored.
      panel_at_start = panel->isVisible();
      port = Find<QLineEdit>(dialog, "EditEmailPort")->text();
      security = Find<QComboBox>(dialog, "cmbBeveiliging")->currentText();
      QCOMPARE(Find<QRadioButton>(dialog, "RadioSendEmailOutlook")->text(),
               QStringLiteral("Stuur emailbericht vanuit uw e-mailprogramma"));
      // The clicks toggle the panel in both directions, whichever choice was stored.
      ClickOption(dialog, "RadioSendEmailOutlook");
      panel_after_outlook = panel->isVisible();
      ClickOption(dialog, "RadioSendEmailFotoloom");
      panel_after_fotoloom = panel->isVisible();
      Retype(dialog, "EditEmailPort", QStringLiteral("2525"));
      Retype(dialog, "EditEmailUsername", QStringLiteral("jan@oud.nl"));
      Retype(dialog, "EditEmailPassword", QStringLiteral("s3cr3t"));
      // Chosen after the port was typed, so the port the choice brings replaces "2525". The saved
      // port of "465" checks this order.
      QVERIFY(Choose(dialog, "cmbBeveiliging", QStringLiteral("SSL/TLS")));
      auto* max_size = Find<QSpinBox>(dialog, "editEmailMaxMB");
      max_mb = max_size->value();
      // The page's last field fits in the fixed window at its full height.
      const QRect area(max_size->mapTo(dialog, QPoint(0, 0)), max_size->size());
      size_field_fits = dialog->rect().contains(area) &&
                        max_size->height() >= max_size->minimumSizeHint().height();
      max_size->setFocus();
      // Ctrl+A selects the spin box's text, so typing "5" replaces 20 rather than adding to it.
      QTest::keyClick(max_size, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(max_size, QStringLiteral("5"));
      Click(dialog, "btnOpslaan");
    });
    ClickResultMenuItem(main, "Emailinstellingen1");

    QTRY_VERIFY(!caption.isEmpty());
    QCOMPARE(caption, QStringLiteral("Emailinstellingen"));
    // The panel is hidden at start exactly when the mail program is stored.
    QCOMPARE(panel_at_start, !use_mail_program);
    QVERIFY(!panel_after_outlook);
    QVERIFY(panel_after_fotoloom);
    // A file without these keys gets an encrypted account.
    QCOMPARE(port, QStringLiteral("587"));
    QCOMPARE(security, QStringLiteral("STARTTLS"));
    QCOMPARE(max_mb, 20);
    QVERIFY(size_field_fits);

    const TSettings& s = main.form->Settings();
    QVERIFY(!s.EmailUseOutLook);
    QCOMPARE(s.EmailHost, "smtp.oud.nl");
    QCOMPARE(s.EmailPort, "465");  // the choice brings its port
    QCOMPARE(s.EmailUsername, "jan@oud.nl");
    QCOMPARE(s.EmailPassword, "s3cr3t");
    QCOMPARE(s.EmailSecurity, TEmailSecurity::SslTls);
    // Plain login stays off because SSL/TLS was chosen.
    QVERIFY(!s.EmailPlainLogin);
    QCOMPARE(s.EmailMaxMB, 5);
    QFile file(main.SettingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file still holds the bytes read before the dialog: this save changes the record only.
    QCOMPARE(file.readAll(), file_before);
  }

  // A stored "Geen" and port stay; each choice brings its port. A login without
  // encryption is saved only after the user said Yes to the warning; No keeps the dialog.
  void aPlainLoginIsSavedOnlyAfterAWarning() {
    test::MainWindowFixture main;
    QDir().mkpath(main.DataFolder());
    WriteFile(main.SettingsFile(),
              "[Settings]\nEmailUseOutLook=0\nEmailHost=smtp.oud.nl\n"
              "EmailPort=2525\nEmailSecurity=Geen\n");
    QVERIFY(main.ShowActive());
    QStringList ports;
    QList<MessageRequest> asked;
    bool open_after_no = false;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      auto* port = Find<QLineEdit>(dialog, "EditEmailPort");
      // The first two entries are the stored port and security, which the dialog shows without
      // replacing.
      ports << port->text() << Find<QComboBox>(dialog, "cmbBeveiliging")->currentText();
      // Each choice replaces the port: SSL/TLS gives 465, STARTTLS 587 and Geen 25.
      for (const char* choice : {"SSL/TLS", "STARTTLS", "Geen"}) {
        QVERIFY(Choose(dialog, "cmbBeveiliging", QString::fromLatin1(choice)));
        ports << port->text();
      }
      // A user name makes this a login, the case the warning guards when there is no encryption.
      Retype(dialog, "EditEmailUsername", QStringLiteral("jan"));
      // The first save gets No and must leave the dialog open; the second gets Yes and saves.
      test::ScriptedMessages messages({MessageAnswer::No, MessageAnswer::Yes});
      Click(dialog, "btnOpslaan");
      open_after_no = dialog->isVisible();
      Click(dialog, "btnOpslaan");
      // Copies the requests before `messages` is destroyed at the end of the hook.
      asked = messages.asked;
    });
    ClickResultMenuItem(main, "Emailinstellingen1");
    QTRY_VERIFY(!ports.isEmpty());
    QCOMPARE(ports,
             QStringList({QStringLiteral("2525"), QStringLiteral("Geen"), QStringLiteral("465"),
                          QStringLiteral("587"), QStringLiteral("25")}));
    QVERIFY(open_after_no);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].buttons, MessageButtons::YesNo);
    QVERIFY2(asked[0].text.startsWith(QStringLiteral("Zonder beveiliging gaan uw "
                                                     "gebruikersnaam en wachtwoord")),
             qPrintable(asked[0].text));
    const TSettings& s = main.form->Settings();
    QCOMPARE(s.EmailSecurity, TEmailSecurity::None);
    // The port is the one the last choice brought, not the stored 2525.
    QCOMPARE(s.EmailPort, "25");
    QVERIFY(s.EmailPlainLogin);
  }

  // Every click into the recipient, copy and subject fields selects the whole text, also a
  // second click into text already selected; entering the body selects it. The save copies
  // the four fields into the record.
  void emailPageSelectsOnClickAndStoresInTheRecord() {
    TSettings settings;
    settings.EmailAddress = "piet@example.nl";
    settings.EmailCC = "kees@example.nl";
    settings.EmailSubject = "Foto's";
    settings.EmailBody = "Hallo,\nhier zijn ze.";
    QStringList selected;
    QString caption, save_caption;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      caption = dialog->windowTitle();
      save_caption = Find<QPushButton>(dialog, "btnOpslaan")->text();
      for (const char* name : {"editEmailaddress", "EditEmailCC", "editEmailSubject"}) {
        auto* field = Find<QLineEdit>(dialog, name);
        // Clicks near the left edge of each field. The whole text must come back selected, not
        // just a caret placed.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        selected.append(field->selectedText());
      }
      auto* to = Find<QLineEdit>(dialog, "editEmailaddress");
      // Two clicks in the middle of the address field: the second one must select all again, not
      // clear the selection.
      for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(to, Qt::LeftButton, {}, to->rect().center());
        selected.append(to->selectedText());
      }
      // Typing over the selection replaces the old address entirely.
      QTest::keyClicks(to, QStringLiteral("marie@example.nl"));
      auto* subject = Find<QLineEdit>(dialog, "editEmailSubject");
      QTest::mouseClick(subject, Qt::LeftButton);
      // Tab from the subject moves focus into the body, which selects the body's text on entry.
      QTest::keyClick(subject, Qt::Key_Tab);
      auto* body = Find<QPlainTextEdit>(dialog, "memoEmailBody");
      QTRY_VERIFY(body->hasFocus());  // the dialog may become active late on a busy machine
      selected.append(body->textCursor().selectedText());
      QTest::keyClicks(body, QStringLiteral("Tot zaterdag"));
      QTest::keyClick(body, Qt::Key_Return);
      QTest::keyClicks(body, QStringLiteral("Jan"));
      Click(dialog, "btnOpslaan");
    });
    QVERIFY(OpenSettingsDialog(TSettingsPage::Email, settings, {}, nullptr));
    QCOMPARE(caption, QStringLiteral("Vul de email gegevens in..."));
    QCOMPARE(save_caption, QStringLiteral("Email versturen"));
    QCOMPARE(selected,
             (QStringList{"piet@example.nl", "kees@example.nl", "Foto's", "piet@example.nl",
                          "piet@example.nl", QStringLiteral("Hallo,\u2029hier zijn ze.")}));
    QCOMPARE(settings.EmailAddress, "marie@example.nl");
    QCOMPARE(settings.EmailCC, "kees@example.nl");
    // The typed text replaced the selected body. The record stores "\n" between the typed lines.
    QCOMPARE(settings.EmailBody, "Tot zaterdag\nJan");
  }

  // The labels inside the SMTP rows keep their distance from the fields beside them.
  void smtpRowsKeepLabelsApartFromTheirFields() {
    TSettings settings;
    settings.EmailUseOutLook = false;  // so that the SMTP fields show
    QStringList touching;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      // Left and right edges of a named control, in dialog coordinates.
      const auto left_of = [&](const char* name) {
        const QWidget* field = Find<QWidget>(dialog, name);
        return field->mapTo(dialog, QPoint(0, 0)).x();
      };
      const auto right_of = [&](const char* name) {
        const QWidget* field = Find<QWidget>(dialog, name);
        return field->mapTo(dialog, QPoint(field->width(), 0)).x();
      };
      for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        const int label_left = label->mapTo(dialog, QPoint(0, 0)).x();
        const int label_right = label_left + label->width();
        // "Poort" stands between the host field and the port field, so it needs at least four
        // pixels on both sides.
        if (label->text() == "Poort" && (label_left - right_of("EditEmailHost") < 4 ||
                                         left_of("EditEmailPort") - label_right < 4))
          touching << label->text();
        if (label->text().startsWith("Maximale grootte") &&
            left_of("editEmailMaxMB") - label_right < 4)
          touching << label->text();
      }
      // Lets pending events run before the hook returns. Nothing is saved, so the dialog is
      // rejected and the opener returns false.
      QTest::qWait(0);
    });
    QVERIFY(!OpenSettingsDialog(TSettingsPage::EmailSettings, settings, {}, nullptr, nullptr));
    QCOMPARE(touching, QStringList());
  }

  // "&Annuleren" and the window's close button store nothing on any page and write no file.
  void cancelStoresNothing_data() {
    QTest::addColumn<TSettingsPage>("page");
    QTest::addColumn<bool>("close_button");
    QTest::addColumn<QString>("field");
    QTest::newRow("FTP") << TSettingsPage::Ftp << false << "editHost";
    QTest::newRow("FTP, close button") << TSettingsPage::Ftp << true << "editPassword";
    QTest::newRow("website") << TSettingsPage::Website << false << "editCode";
    QTest::newRow("email") << TSettingsPage::Email << false << "editEmailSubject";
    // The e-mail settings row uses the close button, so both ways of leaving are covered on more
    // than one page.
    QTest::newRow("email settings") << TSettingsPage::EmailSettings << true << "EditEmailHost";
  }

  void cancelStoresNothing() {
    QFETCH(TSettingsPage, page);
    QFETCH(bool, close_button);
    QFETCH(QString, field);
    TSettings settings;
    settings.Host = "ftp.oud.nl";
    settings.EmailHost = "smtp.oud.nl";
    settings.EmailUseOutLook = false;  // so that the SMTP fields show
    const TSettings before = settings;
    TWebsiteGroup group{.code = "Z24"};
    int saves = 0;
    WhenDialogShows([&](TFormInstellingen* dialog) {
      // The data column holds a QString, while Find takes a char pointer.
      Retype(dialog, field.toLatin1().constData(), QStringLiteral("anders"));
      if (close_button)
        dialog->close();
      else
        Click(dialog, "btnClose");
    });
    // False because nothing accepted the dialog; the save callback and the group must stay
    // untouched.
    QVERIFY(!OpenSettingsDialog(
        page, settings, [&] { ++saves; }, nullptr, &group));
    // The record equals its copy taken before the dialog, typed change included.
    QCOMPARE(settings, before);
    QCOMPARE(group.code, QStringLiteral("Z24"));
    QCOMPARE(saves, 0);
  }

  // The test button against a real FTP server, with the fields as typed (the record holds
  // other values and keeps them): the login, then the start folder when one is typed.
  void testButtonAgainstAnFtpServer_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("start_folder");
    QTest::addColumn<QStringList>("expected");
    const QString right = QString::fromLatin1(test::FtpServer::kPassword);
    // A start folder of only spaces counts as none, so only the login is checked and one message
    // follows.
    QTest::newRow("no start folder") << right << "  " << QStringList{kConnected};
    QTest::newRow("start folder") << right << "www/fotos/" << QStringList{kConnected};
    // This folder does not exist on the server, so the successful login is followed by a second
    // message.
    QTest::newRow("wrong start folder")
        << right << "www/fotos_artikelen/" << QStringList{kConnected, kUnknownStartFolder};
    // A wrong password ends after the failed login, before the start folder is tried.
    QTest::newRow("login refused") << "fout"
                                   << "www/fotos/" << QStringList{kNoConnection};
  }

  void testButtonAgainstAnFtpServer() {
    QFETCH(QString, password);
    QFETCH(QString, start_folder);
    QFETCH(QStringList, expected);
    const test::TempDir folder;
    const test::FtpServer server(folder.Path());
    // Creates www/fotos under the server root, so the "www/fotos/" rows find an existing folder.
    QDir().mkpath(QString::fromStdString(server.Root()) + "www/fotos");
    TSettings settings;
    // A host in the reserved ".invalid" domain never resolves. Success therefore proves the test
    // used the typed fields and not the record.
    settings.Host = "ftp.elders.invalid";
    settings.Password = "oud";
    const TSettings before = settings;
    auto dialog = ShowFtpPage(settings);
    Retype(dialog.get(), "editHost", Loopback(server.Port()));
    Retype(dialog.get(), "editUsername", QString::fromLatin1(test::FtpServer::kUser));
    Retype(dialog.get(), "editPassword", password);
    Retype(dialog.get(), "editStartdir", start_folder);

    // Two Oks cover at most two messages.
    test::ScriptedMessages messages({MessageAnswer::Ok, MessageAnswer::Ok});
    Click(dialog.get(), "Button1");
    QTRY_COMPARE_WITH_TIMEOUT(Texts(messages), expected, 20000);
    // Success is reported as information, and any failure first as an error.
    QCOMPARE(messages.asked[0].type,
             expected[0] == kConnected ? MessageType::Information : MessageType::Error);
    // The button is disabled during the test and must come back enabled.
    QTRY_VERIFY(Find<QPushButton>(dialog.get(), "Button1")->isEnabled());
    // Testing stores nothing in the record.
    QCOMPARE(settings, before);
    // The start folder keeps the text exactly as typed, spaces included.
    QCOMPARE(Find<QLineEdit>(dialog.get(), "editStartdir")->text(), start_folder);
  }

  // A server that takes the login but refuses the listing: the test says that uploads would
  // fail, not that all is well.
  void testButtonFailsWhenTheFolderCannotBeListed() {
    const test::TempDir folder;
    const test::FtpServer server(folder.Path(), false, 0, true);
    TSettings settings;
    auto dialog = ShowFtpPage(settings);
    Retype(dialog.get(), "editHost", Loopback(server.Port()));
    Retype(dialog.get(), "editUsername", QString::fromLatin1(test::FtpServer::kUser));
    Retype(dialog.get(), "editPassword", QString::fromLatin1(test::FtpServer::kPassword));
    test::ScriptedMessages messages({MessageAnswer::Ok});
    Click(dialog.get(), "Button1");
    QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 1, 20000);
    QCOMPARE(messages.asked[0].type, MessageType::Error);
    QVERIFY2(messages.asked[0].text.startsWith(
                 QStringLiteral("De aanmelding is gelukt, maar de map kan niet worden gelezen.")),
             qPrintable(messages.asked[0].text));
    QTRY_VERIFY(Find<QPushButton>(dialog.get(), "Button1")->isEnabled());
  }

  // A start folder with a line break, as a shared settings file can hold it: neither the
  // save nor the test lets it reach the server, and the dialog stays open.
  void ftpPageRefusesLineBreaksBeforeAnythingIsSent() {
    const test::TempDir folder;
    const test::FtpServer server(folder.Path());
    TSettings settings;
    settings.Host = Loopback(server.Port()).toStdString();
    settings.Username = test::FtpServer::kUser;
    settings.Password = test::FtpServer::kPassword;
    // The carriage return and line feed would split one FTP command into two if sent.
    settings.Startdir = "www\r\nDELE index.html";
    const TSettings before = settings;
    int saves = 0;
    TFormInstellingen dialog(
        settings, [&] { ++saves; }, nullptr);
    dialog.ShowPage(TSettingsPage::Ftp);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Two Oks: one for the save's warning, one for the test button's.
    test::ScriptedMessages messages({MessageAnswer::Ok, MessageAnswer::Ok});
    Click(&dialog, "btnOpslaan");
    Click(&dialog, "Button1");
    // Retries because the test button may report after the event loop runs.
    QTRY_COMPARE(messages.asked.size(), 2);
    for (const MessageRequest& request : messages.asked) {
      QCOMPARE(request.type, MessageType::Warning);
      QVERIFY2(request.text.startsWith(QStringLiteral("De startmap bevat een regeleinde")),
               qPrintable(request.text));
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(settings, before);
    QCOMPARE(saves, 0);
    // The server recorded no command at all, so the refusal came before any connection.
    QVERIFY(server.Commands().empty());
  }

  // A server that never answers: the dialog goes on taking input while the test waits, and
  // the time limit ends in the failure message. A host text that names no server fails at
  // once with the same message.
  void testButtonGivesUpWithoutFreezing() {
    const SilentServer server;
    TSettings settings;
    auto dialog = ShowFtpPage(settings);
    Retype(dialog.get(), "editHost", Loopback(server.Port()));
    // Scripted with no answers; nothing may be asked before the time limit.
    test::ScriptedMessages messages;
    Click(dialog.get(), "Button1");
    auto* test_button = Find<QPushButton>(dialog.get(), "Button1");
    // The button is disabled while the attempt runs, which blocks a second test at the same time.
    QVERIFY(!test_button->isEnabled());
    // Typing still works while the connection hangs, so the event loop keeps running.
    Retype(dialog.get(), "editScript", QStringLiteral("typen gaat door"));
    QCOMPARE(Find<QLineEdit>(dialog.get(), "editScript")->text(),
             QStringLiteral("typen gaat door"));
    QVERIFY(messages.asked.isEmpty());
    // Waits up to 30 seconds for the time limit to produce the failure message.
    QTRY_COMPARE_WITH_TIMEOUT(Texts(messages), QStringList{kNoConnection}, 30000);
    QVERIFY(test_button->isEnabled());

    // Clears the earlier request so the next comparison sees only the new one.
    messages.asked.clear();
    // A URL with a scheme names no host the dialog can reach, so the failure comes without a
    // timeout.
    Retype(dialog.get(), "editHost", QStringLiteral("gopher://127.0.0.1"));
    Click(dialog.get(), "Button1");
    QTRY_COMPARE(Texts(messages), QStringList{kNoConnection});
  }

  // FTPES with a certificate nobody vouches for: the question shows its fingerprint; No
  // refuses the connection, Yes trusts it from then on, so a third test asks nothing.
  void testButtonAsksToTrustAnUnknownCertificate() {
    const test::TempDir folder;
    // Writes a certificate into the folder for the TLS server to use.
    test::MakeCertificate(folder.Path());
    const test::FtpServer server(folder.Path(), true);
    TSettings settings;
    auto dialog = ShowFtpPage(settings);
    // Chooses FTPES before the fields are filled, so the test connects with TLS.
    QVERIFY(Choose(dialog.get(), "cmbVerbinding", QStringLiteral("FTP met TLS (FTPES)")));
    Retype(dialog.get(), "editHost", Loopback(server.Port()));
    Retype(dialog.get(), "editUsername", QString::fromLatin1(test::FtpServer::kUser));
    Retype(dialog.get(), "editPassword", QString::fromLatin1(test::FtpServer::kPassword));
    auto* test_button = Find<QPushButton>(dialog.get(), "Button1");

    // Answers in order: No to the first trust question and Ok to the failure, Yes to the second
    // trust question and Ok to the success, then Ok to the third success.
    test::ScriptedMessages messages({MessageAnswer::No, MessageAnswer::Ok, MessageAnswer::Yes,
                                     MessageAnswer::Ok, MessageAnswer::Ok});
    QTest::mouseClick(test_button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 2, 20000);
    // The first request is the trust question, identified by its SHA-256 fingerprint line.
    QCOMPARE(messages.asked[0].type, MessageType::Confirmation);
    QVERIFY(messages.asked[0].text.contains(QStringLiteral("Vingerafdruk: SHA256:")));
    // Refusing the certificate gives the ordinary connection failure.
    QCOMPARE(messages.asked[1].text, kNoConnection);

    QTRY_VERIFY(test_button->isEnabled());
    QTest::mouseClick(test_button, Qt::LeftButton);
    // The second test asks again, because a No leaves the certificate unknown.
    QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 4, 20000);
    QCOMPARE(messages.asked[2].type, MessageType::Confirmation);
    QCOMPARE(messages.asked[3].text, kConnected);

    QTRY_VERIFY(test_button->isEnabled());
    QTest::mouseClick(test_button, Qt::LeftButton);
    // The third test asks only one message, the success: the certificate accepted with Yes is not
    // questioned again.
    QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 5, 20000);
    QCOMPARE(messages.asked[4].text, kConnected);
  }
};

}  // namespace fotoloom

// The generated .moc file included below supplies the meta-object code that Q_OBJECT needs for a
// class declared in a .cpp file; without it the link fails.
FOTOLOOM_GUI_TEST_MAIN(fotoloom::SettingsDialogTest)
#include "SettingsDialogTest.moc"
