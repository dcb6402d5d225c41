#include "gui/common/BackgroundWork.h"

#include <QPointer>

namespace fotoloom {

void TPostBox::Send(std::function<void()> call) {
  m_shared->posted.push_back(std::move(call));
  if (m_shared->delivery_pending) return;
  m_shared->delivery_pending = true;
  // By name: Qt makes the event itself and no call object crosses the threads through it.
  QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void TPostBox::Deliver() {
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->delivery_pending = false;
    for (std::function<void()>& call : m_shared->posted) m_taken.push_back(std::move(call));
    m_shared->posted.clear();
  }
  const QPointer<TPostBox> alive(this);  // a call may end the receiver, and this box with it
  while (alive && !m_taken.empty()) {
    std::function<void()> call = std::move(m_taken.front());
    m_taken.pop_front();
    call();
  }
}

bool TBackgroundWork::TJob::Post(std::function<void()> call) const {
  // Posting under the lock: the runner cannot end between the test and the post.
  const std::lock_guard lock(m_runner->mutex);
  if (Cancelled()) return false;
  m_receiver->Send(std::move(call));
  return true;
}

TBackgroundWork::TBackgroundWork(QObject* receiver, int threads)
    : m_receiver(new TPostBox(m_shared, receiver)) {
  m_pool.setMaxThreadCount(threads);
}

TBackgroundWork::~TBackgroundWork() {
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->detached = true;
    *m_cancelled = true;
  }
  m_shared->answered.notify_all();
  m_pool.clear();
  m_pool.waitForDone();
  // Calls never delivered hold the shared state (through their job or answer): they go
  // with the runner, outside the lock, or they would keep it alive for ever.
  std::deque<std::function<void()>> undelivered;
  {
    const std::lock_guard lock(m_shared->mutex);
    undelivered.swap(m_shared->posted);
  }
}

void TBackgroundWork::CancelAll() {
  {
    const std::lock_guard lock(m_shared->mutex);
    *m_cancelled = true;
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
  }
  m_shared->answered.notify_all();
  m_pool.clear();
}

}  // namespace fotoloom
