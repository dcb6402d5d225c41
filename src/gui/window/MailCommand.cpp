/*
 * Runs the mail command as a chain of steps; each background step hands its result to the next
 * step on the window's thread. The checked photos are looked up for missing files, the e-mail
 * settings dialog is shown, and the mail is measured. It then goes to the desktop mail program or
 * by SMTP, split over several mails when it exceeds the size budget. m_busy holds a BusyScope from
 * the user's confirmation until End, and m_hourglass tracks the wait cursor of an SMTP send so it
 * can be restored.
 */
#include "gui/window/MailCommand.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "core/base/Error.h"
#include "core/mail/MailBudget.h"
#include "core/mail/SmtpMail.h"
#include "gui/common/Messages.h"
#include "gui/common/PhotoListModel.h"
#include "gui/publish/DesktopMailLauncher.h"
#include "gui/publish/ServerTrustQuestion.h"
#include "gui/publish/TFormInstellingen.h"

namespace fotoloom {

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString PhotoCount(size_t count) {
  // 1 gives "1 foto"; any other count, 0 included, gives "%1 foto's".
  return count == 1 ? QStringLiteral("1 foto") : QStringLiteral("%1 foto's").arg(count);
}

uint64_t Budget(const TSettings& settings) {
  // A setting below 1 counts as 1 MB, so the budget is never zero; for example, 0 or -5 both give
  // 1 * kMailMegabyte.
  return static_cast<uint64_t>(std::max(1, settings.EmailMaxMB)) * kMailMegabyte;
}

}  // namespace

TMailCommand::TMailCommand(const TWidgets& widgets)
    : m_widgets(widgets), m_desktop_mail(new TDesktopMailLauncher(widgets.window)) {
  // The mail button starts the command; the launcher ends it when the mail program has taken the
  // mail, or offers SMTP when it cannot start one.
  connect(m_widgets.mail, &QPushButton::clicked, this, &TMailCommand::BitBtn1Click);
  connect(m_desktop_mail, &TDesktopMailLauncher::Finished, this, &TMailCommand::End);
  connect(m_desktop_mail, &TDesktopMailLauncher::CannotStart, this, &TMailCommand::OfferSmtp);
}

TMailCommand::~TMailCommand() {
  // A send still under way at destruction leaves the wait cursor set; it is restored here so the
  // override stack stays balanced.
  if (m_hourglass) QApplication::restoreOverrideCursor();
}

void TMailCommand::BitBtn1Click() {
  Guard(m_widgets.window, [this] {
    QWidget* window = m_widgets.window;
    // While a command runs, a new click does nothing.
    if (m_busy) return;
    if (!m_widgets.results->HasCheckedEntries()) {
      ShowMessage(window, MessageType::Information,
                  QStringLiteral("Om te kunnen mailen moet u minimaal 1 foto aanvinken."),
                  MessageButtons::Ok);
      return;
    }
    if (ShowMessage(window, MessageType::Confirmation,
                    QStringLiteral("Wilt u nu alle aangevinkte foto's mailen?"),
                    MessageButtons::YesNo) != MessageAnswer::Yes)
      return;
    // Busy from here until the command ends, whatever comes of it.
    m_busy = std::make_unique<BusyScope>(m_widgets.set_busy);
    std::vector<std::string> photos;
    // Only the checked entries are mailed, in list order.
    for (const TListEntry& entry : m_widgets.results->Entries())
      if (entry.checked) photos.push_back(entry.File());
    // A photo that is gone is reported before the user fills in the mail. Looking up
    // thousands of files takes a while: off the window's thread.
    m_send.Start(
        [photos = std::move(photos)](const TBackgroundWork::TJob&) {
          // A lookup failure is stored as text in the result and thrown again on the window's
          // thread by AskForTheMail, so a failed lookup ends the command there.
          TFilesLookedUp looked_up;
          try {
            looked_up.missing = MissingFiles(photos);
          } catch (const std::exception& error) {
            looked_up.failure = error.what();
          }
          // The photos travel with the result, so the next step needs no second pass over the
          // list.
          looked_up.photos = photos;
          return looked_up;
        },
        [this](TFilesLookedUp looked_up) {
          // Continue runs the step under Guard and ends the command if the step throws.
          Continue([&] { AskForTheMail(std::move(looked_up)); });
        });
  });
}

// A step that throws never reaches failed = false, so End clears the busy state. A step that
// returns normally must itself start the next step or call End.
void TMailCommand::Continue(const std::function<void()>& step) {
  bool failed = true;
  Guard(m_widgets.window, [&] {
    step();
    failed = false;
  });
  if (failed) End();
}

// A checked file that is gone stops the command: a mail without it would look complete to
// the recipient. Otherwise the user fills in the mail and it is measured.
void TMailCommand::AskForTheMail(TFilesLookedUp looked_up) {
  // Thrown errors reach Continue, which ends the command with nothing mailed.
  if (!looked_up.failure.empty()) throw Error(looked_up.failure);
  if (!looked_up.missing.empty()) {
    std::string names;
    for (const std::string& path : looked_up.missing)
      names += (names.empty() ? "\"" : ", \"") + path + "\"";
    throw Error((looked_up.missing.size() == 1 ? "Deze aangevinkte foto bestaat niet meer: "
                                               : "Deze aangevinkte foto's bestaan niet meer: ") +
                names + ". Er is niets gemaild.");
  }
  TSettings& settings = *m_widgets.settings;
  // A cancelled settings dialog ends the command without mailing.
  if (!OpenSettingsDialog(TSettingsPage::Email, settings, m_widgets.save_settings,
                          m_widgets.window)) {
    End();
    return;
  }
  // The mail-program setting is off, so the mail goes through the SMTP server.
  const bool smtp = !settings.EmailUseOutLook;
  Measure(MailOf(std::move(looked_up.photos), smtp), smtp);
}

// The photos with the addresses and texts of the settings; the copy goes by SMTP only.
TMailContent TMailCommand::MailOf(std::vector<std::string> photos, bool smtp) const {
  const TSettings& settings = *m_widgets.settings;
  return {.from = settings.EmailFrom,
          .recipients = MailRecipients(smtp ? settings.EmailAddress + "," + settings.EmailCC
                                            : settings.EmailAddress),
          .subject = settings.EmailSubject,
          .body = settings.EmailBody,
          .attachments = std::move(photos)};
}

// The sizes of the photos on disk decide how the mail goes; they are read off the window's
// thread.
void TMailCommand::Measure(TMailContent content, bool smtp) {
  // The budget is read here on the window's thread and captured by value, so the job does not
  // touch the settings.
  const uint64_t budget = Budget(*m_widgets.settings);
  m_send.Start(
      [content = std::move(content), smtp, budget](const TBackgroundWork::TJob&) {
        TMeasuredMail measured;
        try {
          // SMTP splits the attachments into mails within the budget. The mail program needs only
          // the total encoded size, which stays at its default when there are no attachments.
          if (smtp)
            measured.mails = SplitOverMails(content, budget);
          else if (!content.attachments.empty())
            measured.size = EncodedMailSize(content);
        } catch (const TPhotoTooLargeError& error) {
          // A photo too large for any single mail is kept, not turned into text, so SendBySmtp can
          // name it and give its size.
          measured.too_large = error;
        } catch (const std::exception& error) {
          measured.failure = error.what();
        }
        // The content goes back with the result in both paths: the mail program opens it, and SMTP
        // keeps it for the final report.
        measured.content = content;
        return measured;
      },
      [this, smtp](TMeasuredMail measured) {
        Continue([&] {
          if (!measured.failure.empty()) throw Error(measured.failure);
          if (smtp)
            SendBySmtp(std::move(measured));
          else
            OpenInMailProgram(measured);
        });
      });
}

void TMailCommand::OpenInMailProgram(const TMeasuredMail& measured) {
  const TSettings& settings = *m_widgets.settings;
  // Over budget only warns; the mail program still opens the mail.
  if (measured.size > Budget(settings))
    ShowMessage(m_widgets.window, MessageType::Information,
                QStringLiteral("De foto's zijn samen groter dan %1 MB; de mailserver kan het "
                               "bericht weigeren.")
                    .arg(settings.EmailMaxMB),
                MessageButtons::Ok);
  // The command ends when the mail program has taken the mail.
  m_desktop_mail->Open(measured.content);
}

void TMailCommand::SendBySmtp(TMeasuredMail measured) {
  const TSettings& settings = *m_widgets.settings;
  TSmtpServer server{.host = settings.EmailHost,
                     .port = MailPort(settings.EmailPort),
                     .security = settings.EmailSecurity,
                     .username = settings.EmailUsername,
                     .password = settings.EmailPassword,
                     .plain_login_confirmed = settings.EmailPlainLogin,
                     .trust_folder = m_widgets.trust_folder.toStdString()};
  // One photo over the budget stops the whole send before any mail goes out.
  if (measured.too_large) {
    const TPhotoTooLargeError& error = *measured.too_large;
    // A photo of 1.6 MB against a budget of 2 MB needs the reason: the encoding of mail.
    ShowMessage(
        m_widgets.window, MessageType::Error,
        QStringLiteral("De foto \"%1\" (%2) is groter dan de maximale grootte per e-mail "
                       "(%3 MB): in een e-mail wordt een foto ongeveer een derde groter.")
            .arg(Text(error.name), QLocale().formattedDataSize(static_cast<qint64>(error.bytes), 1,
                                                               QLocale::DataSizeSIFormat))
            .arg(settings.EmailMaxMB),
        MessageButtons::Ok);
    End();
    return;
  }
  // A single mail goes without asking; a split over several mails needs a Yes.
  if (measured.mails.size() > 1 &&
      ShowMessage(m_widgets.window, MessageType::Confirmation,
                  QStringLiteral("De foto's zijn samen groter dan %1 MB. Ze worden verdeeld over "
                                 "%2 e-mails. Wilt u doorgaan?")
                      .arg(settings.EmailMaxMB)
                      .arg(measured.mails.size()),
                  MessageButtons::YesNo) != MessageAnswer::Yes) {
    End();
    return;
  }
  Send({.server = server, .content = measured.content, .mails = std::move(measured.mails)});
}

void TMailCommand::Send(TSmtpSend send) {
  // Set before the job starts; ShowSendResult or the destructor restores it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_hourglass = true;
  m_send.Start(
      [work = std::move(send),
       window = m_widgets.window](const TBackgroundWork::TJob& job) mutable {
        // The job's cancel flag and a trust callback are handed to the SMTP code. The callback
        // asks the question on the window's thread, and no answer counts as not trusted.
        work.server.cancel = &job.CancelFlag();
        work.server.trust = [&job, window](const TUnknownServer& server) {
          return job.Ask<bool>([window, server] { return AskToTrustServer(window, server); })
              .value_or(false);
        };
        try {
          // sent counts the finished mails, so a failure leaves it at the index of the failing
          // mail. For example, with 3 mails and a failure on the second, sent is 1, and a retry
          // sends mails[1] and mails[2].
          for (; work.sent < work.mails.size(); ++work.sent)
            SendSmtpMail(work.server, work.mails[work.sent]);
        } catch (const std::exception& error) {
          work.failure = error.what();
          // An error with an empty message becomes "?", since an empty failure means success in
          // ShowSendResult.
          if (work.failure.empty()) work.failure = "?";
        }
        // The result outlives the job.
        work.server.cancel = nullptr;
        work.server.trust = nullptr;
        return work;
      },
      [this](const TSmtpSend& result) { ShowSendResult(result); });
}

void TMailCommand::ShowSendResult(const TSmtpSend& send) {
  QApplication::restoreOverrideCursor();
  m_hourglass = false;
  QWidget* window = m_widgets.window;
  const QString failure =
      QStringLiteral("Er is een fout opgetreden tijdens het vesturen van het emailbericht: %1")
          .arg(Text(send.failure));
  // A retry is offered only when the send was split over more than one mail.
  if (!send.failure.empty() && send.mails.size() > 1) {
    // The mails that went out are not sent again.
    const QString question =
        QStringLiteral("%1\n\n%2 van %3 e-mails verstuurd. Wilt u de overige e-mails nu versturen?")
            .arg(failure)
            .arg(send.sent)
            .arg(send.mails.size());
    if (ShowMessage(window, MessageType::Error, question, MessageButtons::YesNo) ==
        MessageAnswer::Yes) {
      // The copy keeps sent and the server. Send's job sets the cancel flag and the trust callback
      // again.
      TSmtpSend rest = send;
      rest.failure.clear();
      // The command stays busy through the retry, so End is not reached here.
      Send(std::move(rest));
      return;
    }
  } else if (!send.failure.empty()) {
    ShowMessage(window, MessageType::Error, failure, MessageButtons::Ok);
  } else {
    QStringList recipients;
    for (const std::string& address : send.content.recipients) recipients << Text(address);
    QString record = QStringLiteral("%1 verstuurd aan %2")
                         .arg(PhotoCount(send.content.attachments.size()), recipients.join(", "));
    // For example, "3 foto's verstuurd aan a@x, b@y in 2 e-mails".
    if (send.mails.size() > 1) record += QStringLiteral(" in %1 e-mails").arg(send.mails.size());
    ShowMessage(window, MessageType::Information,
                QStringLiteral("Emailbericht is succesvol verstuurd!\n\n") + record + '.',
                MessageButtons::Ok);
  }
  // Every path that does not retry ends the command here.
  End();
}

// Neither the mail program nor a "mailto:" address could be opened: the mail server of the
// settings is the other road, when no other command is under way.
void TMailCommand::OfferSmtp(const TMailContent& content) {
  Guard(m_widgets.window, [this, &content] {
    const QString failure =
        QStringLiteral("Kan uw e-mailprogramma niet starten. Controleer de emailinstellingen.");
    // When m_busy is set, only the failure is reported and no SMTP send starts.
    if (m_busy) {
      ShowMessage(m_widgets.window, MessageType::Error, failure, MessageButtons::Ok);
      return;
    }
    const QString question = failure + QStringLiteral(
                                           "\n\nWilt u de foto's versturen via de "
                                           "mailserver van de emailinstellingen?");
    if (ShowMessage(m_widgets.window, MessageType::Error, question, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
      return;
    m_busy = std::make_unique<BusyScope>(m_widgets.set_busy);
    // The attachments are copied from the content the launcher gave back. SMTP is forced whatever
    // the setting, so the CC address is added to the recipients.
    Measure(MailOf(content.attachments, true), true);
  });
}

// Dropping the BusyScope ends the busy state before Finished is emitted.
void TMailCommand::End() {
  m_busy.reset();
  emit Finished();
}

}  // namespace fotoloom
