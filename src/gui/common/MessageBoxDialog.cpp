#include "gui/common/MessageBoxDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>

#include "gui/common/WindowPlacement.h"

namespace fotoloom {
namespace {

QMessageBox::Icon IconOf(MessageType type) {
  switch (type) {
    case MessageType::Warning:
      return QMessageBox::Warning;
    case MessageType::Error:
      return QMessageBox::Critical;
    case MessageType::Information:
      return QMessageBox::Information;
    case MessageType::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// The text as the box shows it. Qt breaks lines between words only, so a long file name
// would widen the box up to the screen's width and still run off its edge: a word longer
// than kLongWord characters may break anywhere (a zero-width space between its characters).
// A hyphen inside a shorter word never ends a line: "e-mails", not "e-" and "mails".
QString TextToShow(const QString& text) {
  constexpr qsizetype kLongWord = 24;
  constexpr QChar kBreakHere(0x200B);
  constexpr QChar kNonBreakingHyphen(0x2011);
  QString shown;
  qsizetype at = 0;
  while (at < text.size()) {
    qsizetype end = at;
    while (end < text.size() && !text[end].isSpace()) ++end;
    const QStringView word = QStringView(text).mid(at, end - at);
    for (qsizetype i = 0; i < word.size(); ++i) {
      const bool inside = i > 0 && i + 1 < word.size();
      if (word.size() > kLongWord) {
        shown += word[i];
        if (i + 1 < word.size() && !word[i].isHighSurrogate()) shown += kBreakHere;
      } else if (word[i] == u'-' && inside && word[i - 1].isLetter() && word[i + 1].isLetter()) {
        shown += kNonBreakingHyphen;
      } else {
        shown += word[i];
      }
    }
    while (end < text.size() && text[end].isSpace()) shown += text[end++];
    at = end;
  }
  return shown;
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(QWidget* parent, const MessageRequest& request)
    : QMessageBox(parent) {
  GiveDialogFrame(this);
  setIcon(IconOf(request.type));
  setWindowTitle(request.caption);
  setText(TextToShow(request.text));
  setTextFormat(Qt::PlainText);
  switch (request.buttons) {
    case MessageButtons::Ok:
      setStandardButtons(QMessageBox::Ok);
      setDefaultButton(QMessageBox::Ok);
      setEscapeButton(QMessageBox::Ok);
      break;
    case MessageButtons::YesNo:
      setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      setDefaultButton(QMessageBox::Yes);
      setEscapeButton(QMessageBox::No);
      break;
    case MessageButtons::YesNoCancel:
      setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      setDefaultButton(QMessageBox::Yes);
      setEscapeButton(QMessageBox::Cancel);
      break;
  }
  const std::pair<StandardButton, const char*> captions[] = {{QMessageBox::Yes, "&Ja"},
                                                             {QMessageBox::No, "&Nee"},
                                                             {QMessageBox::Ok, "OK"},
                                                             {QMessageBox::Cancel, "Annuleren"}};
  for (const auto& [which, caption] : captions) {
    if (QAbstractButton* shown = button(which)) shown->setText(QString::fromUtf8(caption));
  }
}

MessageAnswer MessageBoxDialog::Answer() const {
  switch (standardButton(clickedButton())) {
    case QMessageBox::Ok:
      return MessageAnswer::Ok;
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    default:
      return MessageAnswer::Cancel;
  }
}

void MessageBoxDialog::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  CentreOnScreen(this);
}

void MessageBoxDialog::closeEvent(QCloseEvent* event) {
  // QMessageBox would press the Escape button here; the title-bar button means Cancel, which
  // leaves no button clicked.
  QDialog::closeEvent(event);
}

}  // namespace fotoloom
