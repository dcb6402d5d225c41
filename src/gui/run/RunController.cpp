#include "gui/run/RunController.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/base/Path.h"
#include "gui/common/Messages.h"
#include "gui/common/PhotoListModel.h"
#include "gui/common/PreviewLoader.h"
#include "gui/common/ViewBridge.h"
#include "gui/run/TFormProgress.h"

namespace fotoloom {

// What the run has to show that the window has not shown yet.
struct TRunNews {
  std::vector<std::string> lines;
  int steps = 0;
  std::vector<TListEntry> results;
};

// The news between the run and the window: the run adds to it, and while news waits, one
// call is on its way to the window, which takes all the news there is.
struct TNewsBox {
  std::mutex mutex;
  TRunNews news;
  bool call_posted = false;  // until the window takes the news
};

namespace {

// The window shows the run's news at most this often; news that comes sooner waits for it.
constexpr int kNewsIntervalMs = 40;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The view the run calls off the window's thread: every call goes to the window's view.
class TQueuedRunView : public IRunView {
 public:
  TQueuedRunView(const TBackgroundWork::TJob& job, IRunView& window, TRunGate& gate,
                 std::shared_ptr<TNewsBox> news, std::function<void()> news_waiting)
      : m_job(job),
        m_gate(gate),
        m_bridge(job, window, gate),
        m_news(std::move(news)),
        m_news_waiting(std::move(news_waiting)) {}

  // The window takes the news that waits before it shows or asks these.
  void ShowError(const std::string& text) override { m_bridge.Wait(&IRunView::ShowError, text); }
  void RunStarted(int photo_count) override { m_bridge.Post(&IRunView::RunStarted, photo_count); }
  TOverwriteAnswer AskOverwrite(const std::string& path) override {
    return m_bridge.Ask(&IRunView::AskOverwrite, path).value_or(TOverwriteAnswer::Cancel);
  }

  void StatusLine(const std::string& text) override {
    AddNews([&](TRunNews& news) { news.lines.push_back(text); });
  }
  void PhotoReported(const TPhotoReport& report) override {
    std::string line = PhotoLine(report);
    if (!line.empty()) AddNews([&](TRunNews& news) { news.lines.push_back(std::move(line)); });
  }
  void StepProgress() override {
    AddNews([](TRunNews& news) { ++news.steps; });
  }
  void ResultAdded(const TListEntry& entry) override {
    AddNews([&](TRunNews& news) {
      news.results.push_back(entry);
      news.results.back().checked = false;
    });
  }

 private:
  template <typename Change>
  void AddNews(Change change) {
    const std::lock_guard lock(m_news->mutex);
    change(m_news->news);
    if (m_news->call_posted) return;
    m_news->call_posted = true;
    if (!m_job.Post(m_news_waiting)) m_gate.Cancel();
  }

  const TBackgroundWork::TJob& m_job;
  TRunGate& m_gate;
  TViewBridge<IRunView> m_bridge;
  std::shared_ptr<TNewsBox> m_news;
  std::function<void()> m_news_waiting;
};

// How a run ended: its result, or the fault that stopped it.
struct TRunOutcome {
  std::optional<TRunResult> result;
  std::string error;
};

}  // namespace

TRunController::TRunController(TRunGate& gate, const TWidgets& widgets)
    : m_gate(gate), m_widgets(widgets) {
  m_news_timer.setSingleShot(true);
  connect(&m_news_timer, &QTimer::timeout, this, &TRunController::TakeNews);
}

TRunController::~TRunController() {
  m_gate.Cancel();
}

TFormProgress* TRunController::ProgressWindow() const {
  return m_progress;
}

bool TRunController::Start(std::vector<TListEntry> photos, const TRunSettings& settings) {
  if (m_running) return false;
  m_running = true;
  m_settings = settings;
  // Busy at once, so that nothing starts a second run before this one has begun.
  emit BusyChanged(true);
  m_news = std::make_shared<TNewsBox>();
  m_work.Start(
      [this, photos = std::move(photos), settings,
       news = m_news](const TBackgroundWork::TJob& job) {
        TQueuedRunView view(job, *this, m_gate, news, [this] { NewsWaiting(); });
        TRunOutcome outcome;
        try {
          outcome.result = TConversionRun(view, m_gate).Run(photos, settings);
        } catch (const std::exception& e) {
          outcome.error = e.what();
        } catch (...) {
          outcome.error = "Onbekende fout";
        }
        return outcome;
      },
      [this](const TRunOutcome& outcome) {
        if (outcome.result)
          Finish(*outcome.result);
        else
          Fail(Text(outcome.error));
      });
  return true;
}

void TRunController::ShowError(const std::string& text) {
  TakeNews();
  ShowMessage(MessageParent(), MessageType::Error, Text(text), MessageButtons::Ok);
}

void TRunController::RunStarted(int photo_count) {
  m_widgets.next->setText(QStringLiteral("Opnieuw beginnen"));
  if (m_settings.target_mode == TTargetMode::TargetFolder) {
    // The folder exists now; the field shows it completed with its separator.
    emit FolderFieldCompleted(Text(IncludeTrailingSeparator(m_settings.folder_field)));
  }
  // A window of an earlier run left open would stop this run with its button.
  if (m_progress) m_progress->hide();
  m_progress = new TFormProgress(m_gate, m_widgets.window);
  m_progress->SetMaximum(photo_count);
  m_progress->SetPosition(0);
  m_progress->SetStep(1);
  m_progress->show();
  m_widgets.result_entries->Clear();
  m_progress->ClearLog();
}

void TRunController::NewsWaiting() {
  const qint64 due = m_news_shown.isValid() ? kNewsIntervalMs - m_news_shown.elapsed() : 0;
  if (due <= 0)
    TakeNews();
  else if (!m_news_timer.isActive())
    m_news_timer.start(static_cast<int>(due));
}

void TRunController::TakeNews() {
  m_news_timer.stop();
  if (!m_news) return;
  TRunNews news;
  {
    const std::lock_guard lock(m_news->mutex);
    news = std::exchange(m_news->news, {});
    m_news->call_posted = false;
  }
  m_news_shown.start();
  ShowNews(std::move(news));
}

void TRunController::ShowNews(TRunNews news) {
  if (m_progress) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(news.lines.size()));
    for (const std::string& line : news.lines) lines << Text(line);
    m_progress->Report(lines, news.steps);
  }
  m_widgets.result_entries->Append(news.results);
}

void TRunController::StatusLine(const std::string& text) {
  if (m_progress) m_progress->WriteStatus(Text(text));
}

void TRunController::PhotoReported(const TPhotoReport& report) {
  const std::string line = PhotoLine(report);
  if (!line.empty()) StatusLine(line);
}

void TRunController::StepProgress() {
  if (m_progress) m_progress->StepIt();
}

TOverwriteAnswer TRunController::AskOverwrite(const std::string& path) {
  TakeNews();
  switch (ShowMessage(MessageParent(), MessageType::Information, Text(OverwriteQuestion(path)),
                      MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes:
      return TOverwriteAnswer::Yes;
    case MessageAnswer::No:
      return TOverwriteAnswer::No;
    default:
      return TOverwriteAnswer::Cancel;
  }
}

void TRunController::ResultAdded(const TListEntry& entry) {
  TListEntry result = entry;
  result.checked = false;
  m_widgets.result_entries->Append({result});
}

void TRunController::Finish(const TRunResult& result) {
  TakeNews();
  switch (result.end) {
    case TRunEnd::TargetFolderFailed:
      break;
    case TRunEnd::Cancelled:
      ShowMessage(MessageParent(), MessageType::Information,
                  QStringLiteral("Converteren is geannuleerd!"), MessageButtons::Ok);
      break;
    case TRunEnd::Completed:
      ShowFirstResult();
      m_widgets.result_entries->SetAllChecked(true);
      if (m_progress) m_progress->SetButtonCaption(QStringLiteral("OK"));
      break;
  }
  // An empty run in the photos' own folders leaves no folder behind.
  if (result.end != TRunEnd::TargetFolderFailed && !result.target_folder.empty())
    emit TargetFolderChanged(Text(result.target_folder));
  End(result.end);
}

// Only a fault outside the photos (such as memory running out) ends up here.
void TRunController::Fail(const QString& message) {
  TakeNews();
  fotoloom::ShowError(MessageParent(), message);
  if (m_progress) m_progress->SetButtonCaption(QStringLiteral("OK"));
  End(TRunEnd::Cancelled);
}

void TRunController::End(TRunEnd end) {
  m_running = false;
  emit BusyChanged(false);
  emit RunEnded(end);
}

void TRunController::ShowFirstResult() {
  if (m_widgets.result_entries->Count() == 0) return;
  // Selecting the entry also shows it in the step-3 preview, which follows the list.
  SelectOnly(m_widgets.results, 0);
  LoadPreview(m_widgets.step1_preview, m_widgets.result_entries->Entry(0).File(),
              Qt::SmoothTransformation);
}

// Messages of the run stand in front of its progress window, which stays on top.
QWidget* TRunController::MessageParent() {
  if (m_progress && m_progress->isVisible()) return m_progress;
  return m_widgets.window;
}

}  // namespace fotoloom
