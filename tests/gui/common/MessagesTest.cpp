/*
 * Qt Test cases for the message layer. ShowMessage, ShowError and FormatMessage are called with a
 * test::ScriptedMessages in scope. That object returns its scripted answers and records each
 * request in `asked`, so type, caption, text and buttons are checked without a window.
 * MessageBoxDialog is then built from such a request and driven for real, to check titles, icons,
 * button captions, keyboard answers and line wrapping. Guard is checked for the order of its busy
 * callbacks and for turning any thrown value into one error message.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <stdexcept>

#include "gui/common/HandlerGuard.h"
#include "gui/common/MessageBoxDialog.h"
#include "gui/common/Messages.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/ScriptedMessages.h"

namespace fotoloom {

// Ways keysAndCloseButtonAnswer ends a box; AltJ and AltN press the mnemonics that "&Ja" and
// "&Nee" give their buttons.
enum class UserAction { Enter, Escape, CloseButton, AltJ, AltN };

class MessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTypeShowsItsDutchCaption_data() {
    QTest::addColumn<MessageType>("type");
    QTest::addColumn<QString>("caption");
    QTest::newRow("warning") << MessageType::Warning << "Waarschuwing";
    QTest::newRow("error") << MessageType::Error << "Foutmelding";
    QTest::newRow("information") << MessageType::Information << "Informatie";
    QTest::newRow("confirmation") << MessageType::Confirmation << "Akkoord";
  }
  void everyTypeShowsItsDutchCaption() {
    QFETCH(MessageType, type);
    QFETCH(QString, caption);
    // The scripted No is what ShowMessage returns, so the comparison below shows the answer
    // passing through unchanged.
    test::ScriptedMessages messages({MessageAnswer::No});
    QVERIFY(ShowMessage(nullptr, type, "Doorgaan?", MessageButtons::YesNo) == MessageAnswer::No);
    QCOMPARE(messages.asked.size(), 1);
    QVERIFY(messages.asked[0].type == type);
    QCOMPARE(messages.asked[0].caption, caption);
    QCOMPARE(messages.asked[0].text, QString("Doorgaan?"));
    QVERIFY(messages.asked[0].buttons == MessageButtons::YesNo);

    // The recorded request is fed to a real box, so the window title is checked against the same
    // data ShowMessage produced.
    MessageBoxDialog box(nullptr, messages.asked[0]);
    QCOMPARE(box.windowTitle(), caption);
    QVERIFY(box.icon() != QMessageBox::NoIcon);
  }

  void buttonsCarryDutchCaptions_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("ok") << MessageButtons::Ok << QStringList{"OK"};
    QTest::newRow("yes no") << MessageButtons::YesNo << QStringList{"&Ja", "&Nee"};
    QTest::newRow("yes no cancel")
        << MessageButtons::YesNoCancel << QStringList{"&Ja", "&Nee", "Annuleren"};
  }
  void buttonsCarryDutchCaptions() {
    QFETCH(MessageButtons, buttons);
    QFETCH(QStringList, captions);
    // The fields are type, caption, text and buttons, in the order the recorded request is checked
    // in everyTypeShowsItsDutchCaption.
    MessageBoxDialog box(nullptr, {MessageType::Confirmation, "Akkoord", "Vraag", buttons});
    QStringList shown;
    for (QAbstractButton* button : box.buttons()) shown << button->text();
    // Both lists are sorted, so the check does not depend on the order in which the box lists its
    // buttons.
    shown.sort();
    captions.sort();
    QCOMPARE(shown, captions);
  }

  // A real box, driven by the keyboard and its title-bar button.
  void keysAndCloseButtonAnswer_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("ok enter") << MessageButtons::Ok << UserAction::Enter << MessageAnswer::Ok;
    QTest::newRow("ok escape") << MessageButtons::Ok << UserAction::Escape << MessageAnswer::Ok;
    // The title-bar close answers Cancel for every button set, even where Escape on an Ok-only box
    // answers Ok.
    QTest::newRow("ok close") << MessageButtons::Ok << UserAction::CloseButton
                              << MessageAnswer::Cancel;
    QTest::newRow("yes/no enter") << MessageButtons::YesNo << UserAction::Enter
                                  << MessageAnswer::Yes;
    // Without a Cancel button, Escape answers No; with YesNoCancel it answers Cancel.
    QTest::newRow("yes/no escape")
        << MessageButtons::YesNo << UserAction::Escape << MessageAnswer::No;
    QTest::newRow("yes/no close") << MessageButtons::YesNo << UserAction::CloseButton
                                  << MessageAnswer::Cancel;
    QTest::newRow("yes/no alt+j") << MessageButtons::YesNo << UserAction::AltJ
                                  << MessageAnswer::Yes;
    QTest::newRow("yes/no alt+n") << MessageButtons::YesNo << UserAction::AltN << MessageAnswer::No;
    QTest::newRow("yes/no/cancel enter")
        << MessageButtons::YesNoCancel << UserAction::Enter << MessageAnswer::Yes;
    QTest::newRow("yes/no/cancel escape")
        << MessageButtons::YesNoCancel << UserAction::Escape << MessageAnswer::Cancel;
    QTest::newRow("yes/no/cancel close")
        << MessageButtons::YesNoCancel << UserAction::CloseButton << MessageAnswer::Cancel;
  }
  void keysAndCloseButtonAnswer() {
    QFETCH(MessageButtons, buttons);
    QFETCH(UserAction, action);
    QFETCH(MessageAnswer, answer);
    MessageBoxDialog box(nullptr, {MessageType::Information, "Informatie", "Tekst", buttons});
    box.show();
    box.activateWindow();
    // Waits until the box is the active window before the keys are sent.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    switch (action) {
      case UserAction::Enter:
        QTest::keyClick(&box, Qt::Key_Return);
        break;
      case UserAction::Escape:
        QTest::keyClick(&box, Qt::Key_Escape);
        break;
      case UserAction::CloseButton:
        box.close();
        break;
      case UserAction::AltJ:
        QTest::keyClick(&box, Qt::Key_J, Qt::AltModifier);
        break;
      case UserAction::AltN:
        QTest::keyClick(&box, Qt::Key_N, Qt::AltModifier);
        break;
    }
    // The box may hide only on a later turn of the event loop, so visibility is polled for up to
    // 5000 ms before Answer() is read.
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 5000);
    QVERIFY(box.Answer() == answer);
  }

  // However wide the box, a line never ends inside a short hyphenated word ("e-" / "mails").
  void hyphenatedWordsStayWhole() {
    // "e-mails" is the word a wrap could split after its hyphen.
    const QString question =
        "De foto's zijn samen groter dan 8 MB. Ze worden verdeeld over 4 e-mails. Wilt u "
        "doorgaan?";
    MessageBoxDialog box(nullptr,
                         {MessageType::Confirmation, "Akkoord", question, MessageButtons::YesNo});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The box's text label is found by the object name Qt gives it, so the check applies to the
    // text the box actually shows.
    const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    // The label's text is laid out again at every width from 60 to 600 pixels, so each possible
    // break position is tried.
    for (int width = 60; width <= 600; ++width) {
      QTextLayout layout(label->text(), label->font());
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is set on each line as it is created, which makes the layout wrap that line at
        // `width`.
        line.setLineWidth(width);
        const QString shown = label->text().mid(line.textStart(), line.textLength()).trimmed();
        // The failure message names the offending line and width, for example "4 e- at 143".
        QVERIFY2(!shown.endsWith(u'-') && !shown.endsWith(QChar(0x2011)),
                 qPrintable(QString("%1 at %2").arg(shown).arg(width)));
      }
      layout.endLayout();
    }
  }

  void textLineBreaksAreShownAsOne() {
    test::ScriptedMessages messages;
    // Each "\n\r" pair becomes a single "\n", so the three lines keep two breaks between them.
    ShowMessage(nullptr, MessageType::Warning, "Regel een\n\rRegel twee\n\rRegel drie",
                MessageButtons::Ok);
    // ShowError records a second request, at index 1; its text also gains the closing full stop
    // checked below.
    ShowError(nullptr, "Eerste deel\n\rtweede deel");
    QCOMPARE(messages.asked[0].text, QString("Regel een\nRegel twee\nRegel drie"));
    QCOMPARE(messages.asked[1].text, QString("Eerste deel\ntweede deel."));
  }

  void valuesTakeThePlaceOfTheirPlaceholder() {
    // %s takes the string and %d the number; 0 is written out like any other value.
    QCOMPARE(FormatMessage("Foto bestaat al! ( %s ) Wilt u alles overschrijven?",
                           QString("C:\\foto's\\a.jpg")),
             QString("Foto bestaat al! ( C:\\foto's\\a.jpg ) Wilt u alles overschrijven?"));
    QCOMPARE(FormatMessage("Aantal foto's geselecteerd: %d", 12),
             QString("Aantal foto's geselecteerd: 12"));
    QCOMPARE(FormatMessage("Aantal foto's geselecteerd: %d", 0),
             QString("Aantal foto's geselecteerd: 0"));
    // A value is put in once and not read again for placeholders.
    QCOMPARE(FormatMessage("Kan %s niet openen", QString("%s.jpg")),
             QString("Kan %s.jpg niet openen"));
    // A format with no placeholder comes back unchanged, and the value is dropped.
    QCOMPARE(FormatMessage("Geen plaats", QString("x")), QString("Geen plaats"));
  }

  void errorDisplayEndsTheSentence_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Per these rows, a full stop is added after a letter, digit, accented letter or '/', and not
    // after '!', '.', a blank, '-' or ')'. An empty text stays empty.
    QTest::newRow("letter") << "Bitmap image is not valid"
                            << "Bitmap image is not valid.";
    QTest::newRow("digit") << "JPEG error #42"
                           << "JPEG error #42.";
    QTest::newRow("quote") << "'12a' is not a valid integer value"
                           << "'12a' is not a valid integer value.";
    QTest::newRow("slash sorts after dot") << "Unable to write to /tmp/"
                                           << "Unable to write to /tmp/.";
    QTest::newRow("accented letter") << "Fout in foto café"
                                     << "Fout in foto café.";
    QTest::newRow("exclamation mark") << "Controleer de map!"
                                      << "Controleer de map!";
    QTest::newRow("full stop") << "Cannot open file. No such file."
                               << "Cannot open file. No such file.";
    QTest::newRow("blank") << "Ends in a blank "
                           << "Ends in a blank ";
    QTest::newRow("hyphen sorts before dot") << "a-"
                                             << "a-";
    QTest::newRow("closing parenthesis") << "(fout)"
                                         << "(fout)";
    QTest::newRow("empty") << ""
                           << "";
  }
  void errorDisplayEndsTheSentence() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    test::ScriptedMessages messages;
    // Whatever the text, ShowError sends an Error request with caption "Fotoloom" and only an Ok
    // button, as checked below.
    ShowError(nullptr, message);
    QCOMPARE(messages.asked.size(), 1);
    QVERIFY(messages.asked[0].type == MessageType::Error);
    QCOMPARE(messages.asked[0].caption, QString("Fotoloom"));
    QCOMPARE(messages.asked[0].text, shown);
    QVERIFY(messages.asked[0].buttons == MessageButtons::Ok);
  }

  // The guard ends the action, switches the busy state off first and then shows the error.
  void guardShowsAnErrorAfterTheBusyStateIsRestored() {
    test::ScriptedMessages messages;
    QStringList events;
    bool reached_end = false;
    // Guard is given a parent, a busy callback and the action. The callback is called with true
    // before the action and with false after it.
    Guard(
        nullptr, [&](bool busy) { events << (busy ? "busy" : "idle"); },
        [&] {
          events << "work";
          // This text, with the full stop ShowError adds, becomes the shown message; the
          // assignment after it is never reached.
          throw std::runtime_error("Cannot create file \"/x/a.jpg\". Permission denied");
          reached_end = true;
        });
    QVERIFY(!reached_end);
    // "idle" follows "work" although the action threw, so the busy state is switched off on the
    // error path too.
    QCOMPARE(events, (QStringList{"busy", "work", "idle"}));
    QCOMPARE(messages.asked.size(), 1);
    QCOMPARE(messages.asked[0].caption, QString("Fotoloom"));
    QCOMPARE(messages.asked[0].text,
             QString("Cannot create file \"/x/a.jpg\". Permission denied."));
  }

  void guardShowsNothingWhenTheActionSucceeds() {
    test::ScriptedMessages messages;
    QStringList events;
    Guard(
        nullptr, [&](bool busy) { events << (busy ? "busy" : "idle"); }, [&] { events << "work"; });
    QCOMPARE(events, (QStringList{"busy", "work", "idle"}));
    QVERIFY(messages.asked.isEmpty());
  }

  void guardShowsAnExceptionOfAnyKind() {
    test::ScriptedMessages messages;
    // Without a busy callback Guard still runs the action. A thrown value with no message text is
    // shown as "Onbekende fout.".
    Guard(nullptr, [] { throw 42; });
    QCOMPARE(messages.asked.size(), 1);
    QCOMPARE(messages.asked[0].text, QString("Onbekende fout."));
  }
};

}  // namespace fotoloom

FOTOLOOM_GUI_TEST_MAIN(fotoloom::MessagesTest)
#include "MessagesTest.moc"
