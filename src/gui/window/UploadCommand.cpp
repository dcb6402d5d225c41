/*
 * Checks whether an upload of the result list may start, then runs it on a TUploadController with
 * a fresh progress window and passes the controller's signals on to that window. btnUploadenClick
 * runs the checks in order: there are photos, at least one is checked, the FTP fields are filled,
 * the user confirms, and in custom mode the group is confirmed. Only then does it call Start,
 * which builds the upload settings from the settings record, opens the busy scope and hands the
 * checked entries to the controller. The controller's Finished signal reaches End, which undoes
 * Start's caption and busy scope and emits Finished again. m_progress is a QPointer, which turns
 * null once its window is deleted, so every forwarding lambda tests it first.
 */
#include "gui/window/UploadCommand.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include "core/publish/RemoteAccount.h"
#include "gui/common/HandlerGuard.h"
#include "gui/common/Messages.h"
#include "gui/common/PhotoListModel.h"
#include "gui/publish/UploadController.h"
#include "gui/run/TFormProgress.h"

namespace fotoloom {
namespace {

// Whitespace counts as empty, so a host of "  " is treated as not filled in.
bool Blank(const std::string& text) {
  return QString::fromStdString(text).trimmed().isEmpty();
}

// Uses the user's locale with one decimal, in Qt's traditional base-1024 units; in an English
// locale 1536 bytes gives "1.5 KB".
QString ByteText(qint64 bytes) {
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

TUploadCommand::TUploadCommand(TRunGate& gate, const TWidgets& widgets)
    : m_gate(gate),
      m_widgets(widgets),
      m_controller(std::make_unique<TUploadController>(gate, widgets.window)) {
  connect(m_widgets.upload, &QPushButton::clicked, this, &TUploadCommand::btnUploadenClick);
  // The progress window stays on top of its owner: the settings dialog would open hidden
  // behind it. The run has ended with the failed connection, so the window goes.
  connect(m_controller.get(), &TUploadController::SettingsRequested, this, [this] {
    if (m_progress) m_progress->hide();
    m_widgets.ftp_settings->trigger();
  });
  connect(m_controller.get(), &TUploadController::StatusWritten, this, [this](const QString& text) {
    if (m_progress) m_progress->WriteStatus(text);
  });
  connect(m_controller.get(), &TUploadController::LogAppended, this, [this](const QString& line) {
    if (m_progress) m_progress->AppendLog(line);
  });
  connect(m_controller.get(), &TUploadController::Stepped, this, [this] {
    if (m_progress) m_progress->StepIt();
  });
  // When sent equals total the detail line is emptied, so a finished file leaves no stale "van ...
  // verzonden" text behind.
  connect(m_controller.get(), &TUploadController::BytesSent, this,
          [this](qint64 sent, qint64 total) {
            if (!m_progress) return;
            m_progress->SetDetailText(
                sent == total
                    ? QString()
                    : QStringLiteral("%1 van %2 verzonden").arg(ByteText(sent), ByteText(total)));
          });
  connect(m_controller.get(), &TUploadController::StatusCleared, this, [this] {
    if (m_progress) m_progress->SetStatusText(QString());
  });
  connect(m_controller.get(), &TUploadController::Finished, this, &TUploadCommand::End);
}

TUploadCommand::~TUploadCommand() = default;

TFormProgress* TUploadCommand::ProgressWindow() const {
  return m_progress;
}

bool TUploadCommand::Running() const {
  return m_controller->Running();
}

void TUploadCommand::btnUploadenClick() {
  Guard(m_widgets.window, [this] {
    QWidget* window = m_widgets.window;
    if (m_widgets.results->Count() == 0) {
      ShowMessage(window, MessageType::Information, QStringLiteral("Er zijn geen foto's aanwezig!"),
                  MessageButtons::Ok);
      return;
    }
    if (!m_widgets.results->HasCheckedEntries()) {
      ShowMessage(window, MessageType::Information,
                  QStringLiteral("Om te kunnen uploaden moet u minimaal 1 foto aanvinken."),
                  MessageButtons::Ok);
      return;
    }
    const TSettings& settings = *m_widgets.settings;
    // If any one of the three fields is blank, the upload is not started. A Yes only opens the FTP
    // settings, so the user must click again after filling them in.
    if (Blank(settings.Host) || Blank(settings.Username) || Blank(settings.Password)) {
      if (ShowMessage(window, MessageType::Confirmation,
                      QStringLiteral("FTP gegevens zijn niet ingevuld. Wilt u nu de FTP gegevens "
                                     "instellen?"),
                      MessageButtons::YesNo) == MessageAnswer::Yes)
        m_widgets.ftp_settings->trigger();
      return;
    }
    if (ShowMessage(window, MessageType::Information,
                    QStringLiteral("Wilt u alle aangevinkte foto's nu uploaden naar de website?\n"
                                   "Tip: klik op Nee en vink de foto's uit die niet moeten "
                                   "worden ge-upload!"),
                    MessageButtons::YesNo) == MessageAnswer::No)
      return;
    // The dialog edits a copy, so closing it without confirming leaves m_group as last confirmed.
    // Without an asker the upload does not start.
    if (m_widgets.custom_mode()) {
      TGroupValues group = m_group;
      if (!m_ask_group || !m_ask_group(group)) return;
      m_group = group;
    }
    Start();
  });
}

void TUploadCommand::Start() {
  // The settings are read when the run starts, so changes made in the settings dialog before the
  // click are used.
  const TSettings& settings = *m_widgets.settings;
  TUploadSettings upload;
  upload.account =
      MakeRemoteAccount(settings.Host, RemoteProtocolOf(settings.FtpProtocol), settings.Username,
                        settings.Password, settings.Startdir, settings.FtpPassive);
  upload.host_text = settings.Host;
  upload.script_line = settings.ScriptLine;
  upload.script = settings.Script;
  upload.trust_folder = m_widgets.trust_folder.toStdString();
  // upload.group is set only in custom mode and points at this local, which lives until Start
  // returns.
  TUploadGroup group;
  if (m_widgets.custom_mode()) {
    group = {m_group.code.toStdString(), m_group.description.toStdString(),
             m_group.location.toStdString(),
             // What the site's script reads, the same on every machine.
             m_group.date.toString(QStringLiteral("dd-MM-yyyy")).toStdString(),
             m_group.add_to_group};
    upload.group = &group;
  }

  // A window of an earlier run left open would stop this run with its button.
  if (m_progress) m_progress->hide();
  // Each run gets a new window, parented to the main window, which owns it.
  m_progress = new TFormProgress(m_gate, m_widgets.window);
  m_progress->SetButtonCaption(QStringLiteral("Stoppen"));
  m_progress->SetStopQuestion(QStringLiteral("Weet u zeker dat u nu wilt stoppen met uploaden?"));
  m_progress->show();
  // Messages from the controller go in front of the progress window, which stays on top of its
  // owner.
  m_controller->SetMessageOwner(m_progress);
  // Resetting the gate before the controller starts means a stop from an earlier upload does not
  // end this one.
  m_gate.Reset();
  m_widgets.upload->setText(QStringLiteral("Stoppen"));
  // Each Start opens exactly one busy scope, and End closes it again.
  m_widgets.set_busy(true);
  // Only the checked photos go out: the user unticks what must not be published.
  std::vector<TListEntry> photos;
  for (const TListEntry& entry : m_widgets.results->Entries())
    if (entry.checked) photos.push_back(entry);
  // The bar runs from 0 to the number of checked photos and moves one step per Stepped signal.
  // With 3 checked photos it ends at 3.
  m_progress->SetMaximum(static_cast<int>(photos.size()));
  m_progress->SetPosition(0);
  m_progress->SetStep(1);
  m_controller->Start(std::move(photos), upload);
}

void TUploadCommand::End(TUploadEnd end) {
  if (m_progress) {
    // The window stays open with an OK button so the log can be read, and the next Start hides it.
    m_progress->SetDetailText(QString());
    m_progress->SetButtonCaption(QStringLiteral("OK"));
  }
  m_widgets.upload->setText(QStringLiteral("Uploaden"));
  m_widgets.set_busy(false);
  emit Finished(end);
}

}  // namespace fotoloom
