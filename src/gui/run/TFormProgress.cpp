/*
 * A stay-on-top tool window shows a run's progress: a two-line status, a progress bar, an optional
 * detail line, a log and one button. Report takes batches of log lines and step counts, while
 * WriteStatus and StepIt add one at a time. The button's caption doubles as the window's state:
 * while it reads the stop caption, clicking or closing asks whether to stop, holding the run gate
 * meanwhile. Any other caption makes the button hide the window and lets it close.
 */
#include "gui/run/TFormProgress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/common/FormHeader.h"
#include "gui/common/HandlerGuard.h"
#include "gui/common/Messages.h"
#include "gui/common/WindowPlacement.h"

namespace fotoloom {
namespace {

// Compared against the button's text in btnCloseClick, AskToStop and closeEvent, so changing this
// caption changes every one of those checks.
const QString kStopCaption = QStringLiteral("Stoppen");

}  // namespace

TFormProgress::TFormProgress(TRunGate& gate, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_gate(gate),
      m_stop_question(QStringLiteral("Weet u zeker dat u nu wilt stoppen met resizen?")) {
  setObjectName(QStringLiteral("FormProgress"));
  setWindowTitle(QStringLiteral("Voortgang"));

  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setWordWrap(true);
  lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A fixed two-line height keeps a wrapped status from pushing the bar and log around inside the
  // fixed-size window.
  lblStatus->setFixedHeight(2 * lblStatus->fontMetrics().lineSpacing());
  lblDetail = new QLabel(this);
  lblDetail->setObjectName(QStringLiteral("lblDetail"));
  lblDetail->hide();
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  // This range holds only until SetMaximum sets the real count, such as the number of photos in a
  // run.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  memoLog = new QPlainTextEdit(this);
  memoLog->setObjectName(QStringLiteral("memoLog"));
  memoLog->setReadOnly(true);
  memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  btnClose = new QPushButton(kStopCaption, this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnClose, &QPushButton::clicked, this, &TFormProgress::btnCloseClick);

  auto* button_row = new QHBoxLayout;
  button_row->addStretch();
  button_row->addWidget(btnClose);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 8, 10, 10);
  body->setSpacing(6);
  body->addWidget(lblStatus);
  body->addWidget(ProgressBar1);
  body->addWidget(lblDetail);
  body->addWidget(memoLog, 1);
  body->addLayout(button_row);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new FormHeader(this));
  column->addLayout(body, 1);

  setFixedSize(589, 350);
  CentreOnScreen(this);
}

void TFormProgress::SetDetailText(const QString& text) {
  lblDetail->setText(text);
  // An empty text hides the label so it takes no room in the column.
  lblDetail->setVisible(!text.isEmpty());
}

void TFormProgress::SetMaximum(int maximum) {
  ProgressBar1->setMaximum(maximum);
}

void TFormProgress::SetPosition(int position) {
  ProgressBar1->setValue(position);
}

void TFormProgress::SetStep(int step) {
  m_step = step;
}

void TFormProgress::StepIt() {
  // One step advances the bar by m_step, not by one.
  Report({}, 1);
}

void TFormProgress::Report(const QStringList& lines, int steps) {
  if (!lines.isEmpty()) {
    SetStatusText(lines.last());
    // The whole batch goes into the log in one append, one line each, while the status shows only
    // the newest line.
    AppendLog(lines.join(QLatin1Char('\n')));
  }
  if (steps == 0) return;
  // The sum is done in 64 bits and clamped to the maximum: with value 9, step 1, 3 steps and
  // maximum 10, it gives 12, which is clamped to 10.
  const qint64 moved = qint64{ProgressBar1->value()} + qint64{m_step} * steps;
  ProgressBar1->setValue(static_cast<int>(std::min<qint64>(moved, ProgressBar1->maximum())));
}

void TFormProgress::WriteStatus(const QString& text) {
  SetStatusText(text);
  AppendLog(text);
}

void TFormProgress::AppendLog(const QString& line) {
  memoLog->appendPlainText(line);
}

void TFormProgress::SetStatusText(const QString& text) {
  lblStatus->setText(text);
}

void TFormProgress::ClearLog() {
  memoLog->clear();
}

void TFormProgress::SetButtonCaption(const QString& caption) {
  btnClose->setText(caption);
}

void TFormProgress::btnCloseClick() {
  Guard(this, [this] {
    if (btnClose->text() != kStopCaption) {
      hide();
      return;
    }
    AskToStop();
  });
}

bool TFormProgress::AskToStop() {
  // Once the run is stopped or over, no question is asked: the answer is whether the gate was
  // cancelled.
  if (btnClose->text() != kStopCaption) return m_gate.Cancelled();
  // The run is held at its gate while the question is open, so no new photo starts before the
  // answer.
  m_gate.Hold();
  bool stop = false;
  try {
    stop = ShowMessage(this, MessageType::Warning, m_stop_question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
  } catch (...) {
    m_gate.Resume();  // a failed question must not leave the run waiting for ever
    throw;
  }
  if (!stop) {
    m_gate.Resume();
    return false;
  }
  m_gate.Cancel();
  // From now on a click hides the window and a close is let through.
  btnClose->setText(QStringLiteral("OK"));
  return true;
}

void TFormProgress::closeEvent(QCloseEvent* event) {
  // The window has no close button, but the window manager can still close it (Alt+F4).
  // While the button reads "Stoppen" that would hide the only way to stop the run, so it asks
  // the stop question instead. Once the main window is gone the program is ending: just close.
  const QWidget* owner = parentWidget();
  if (btnClose->text() != kStopCaption || !owner || !owner->isVisible()) {
    QWidget::closeEvent(event);
    return;
  }
  // The window stays open, and the close takes the same path as a click on the button.
  event->ignore();
  btnCloseClick();
}

}  // namespace fotoloom
