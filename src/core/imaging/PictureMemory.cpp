/*
 * Keeps one process-wide byte budget, guarded by a mutex and a condition variable, and lets the
 * innermost TPictureMemoryScope on each thread record what its conversion holds. Output and file
 * bytes added before the first decode wait in m_pending and join the decoder's reservation, so a
 * scope waits once for the sum. Later growth that does not fit gives back everything the scope
 * holds and waits for the whole. Sparse decodes also count against a smaller shared part, and
 * ending a scope returns its bytes and wakes the waiters.
 */
#include "core/imaging/PictureMemory.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "core/base/Error.h"
#include "core/imaging/PictureLimits.h"

namespace fotoloom {
namespace {

constexpr uint64_t kMinimumBudget = uint64_t{1} << 30;

uint64_t DefaultBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  // When sysconf fails, machine is 0 and the floor applies: an 8 GB machine gets 4 GB, a 1.5 GB
  // one gets 1 GB.
  const uint64_t machine = pages > 0 && page_size > 0
                               ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)
                               : 0;
  return std::max(machine / 2, kMinimumBudget);
}

struct TBudget {
  std::mutex mutex;
  std::condition_variable released;
  uint64_t limit = 0;  // 0: not yet set
  uint64_t held = 0;
  uint64_t sparse_held = 0;  // the part of `held` that sparse decodes hold

  // Computed on first use under the caller's lock, so setting the limit to 0 brings the default
  // back.
  uint64_t Limit() {
    if (limit == 0) limit = DefaultBudget();
    return limit;
  }
};

TBudget& Budget() {
  static TBudget budget;
  return budget;
}

// The innermost live scope on this thread; scopes chain through m_outer, so they must end in
// reverse order on the thread that made them.
thread_local TPictureMemoryScope* t_scope = nullptr;

bool IsSparse(uint64_t bytes, int64_t data_bytes) {
  // Example: 48 megapixels held whole is 192 MB; from a 100 KB file, 192 MB / 256 is 750 KB, more
  // than the file, so sparse. A data_bytes of -1 is never sparse.
  return data_bytes >= 0 && bytes > kSparseMinimumBytes &&
         bytes / kSparseBytesPerDataByte > static_cast<uint64_t>(data_bytes);
}

}  // namespace

uint64_t PictureMemoryBudget() {
  TBudget& budget = Budget();
  const std::lock_guard lock(budget.mutex);
  return budget.Limit();
}

void SetPictureMemoryBudget(uint64_t bytes) {
  TBudget& budget = Budget();
  {
    const std::lock_guard lock(budget.mutex);
    budget.limit = bytes;
  }
  budget.released.notify_all();
}

TPictureMemoryScope::TPictureMemoryScope() : m_outer(t_scope) {
  t_scope = this;
}

TPictureMemoryScope::~TPictureMemoryScope() {
  t_scope = m_outer;
  // Pending bytes that were never taken are simply dropped, since nothing was added to held for
  // them.
  if (m_reserved == 0) return;
  TBudget& budget = Budget();
  {
    const std::lock_guard lock(budget.mutex);
    budget.held -= m_reserved;
    budget.sparse_held -= m_sparse_reserved;
  }
  budget.released.notify_all();
}

void ReservePictureMemory(int64_t width, int64_t height) {
  ReserveDecoderMemory(width, height,
                       static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4, -1);
}

bool PictureMemoryToReserve() {
  return t_scope && !t_scope->m_used;
}

static std::string OutputTooLarge(int64_t width, int64_t height) {
  return "De foto past niet in het geheugen: het resultaat van " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels is te groot. Kies een kleiner formaat.";
}

// Reserves `bytes` for the scope's decode, from the sparse part too when `sparse`, together
// with the output memory the scope is waiting to take.
void Reserve(int64_t width, int64_t height, uint64_t bytes, bool sparse) {
  CheckPictureSize(width, height);
  TPictureMemoryScope* scope = t_scope;
  // Only the first reservation of a scope counts; later decodes in it still get the size check but
  // reserve nothing.
  if (!scope || scope->m_used) return;
  scope->m_used = true;
  const uint64_t total = bytes + scope->m_pending;
  if (total == 0) return;
  const uint64_t sparse_bytes = sparse ? bytes : 0;
  TBudget& budget = Budget();
  std::unique_lock lock(budget.mutex);
  // Both checks come before the wait, so a request that could never fit throws instead of blocking
  // forever.
  if (bytes > budget.Limit() || sparse_bytes > kSparseBudget) {
    throw Error("Picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                " pixels)");
  }
  if (total > budget.Limit()) {
    throw Error("De foto past niet in het geheugen: de foto van " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels en wat er verder bij hoort zijn samen te groot.");
  }
  // The wait unlocks the mutex; a scope's destructor or SetPictureMemoryBudget wakes it.
  budget.released.wait(lock, [&] {
    return budget.held + total <= budget.Limit() &&
           budget.sparse_held + sparse_bytes <= kSparseBudget;
  });
  budget.held += total;
  budget.sparse_held += sparse_bytes;
  scope->m_reserved = total;
  scope->m_sparse_reserved = sparse_bytes;
  scope->m_pending = 0;
}

// Adds `bytes` to what the scope holds or will take with its first reservation; throws
// `too_large` when they could never fit.
void AddToScope(uint64_t bytes, const std::function<std::string()>& too_large) {
  TPictureMemoryScope* scope = t_scope;
  TBudget& budget = Budget();
  std::unique_lock lock(budget.mutex);
  // Example: limit 4 GB, 3 GB reserved, 1.5 GB more throws even though the scope has not waited
  // yet.
  if (bytes > budget.Limit() ||
      (scope && scope->m_reserved + scope->m_pending + bytes > budget.Limit())) {
    throw Error(too_large());
  }
  // Without a scope nothing is held; the call only checks the size.
  if (!scope || bytes == 0) return;
  if (!scope->m_used) {
    scope->m_pending += bytes;
    return;
  }
  // held is restored after the wait, and only then is bytes added, so the scope ends with its old
  // share plus the new bytes.
  if (budget.held + bytes > budget.Limit()) {
    // Waiting while holding could wait for a photo that waits for this one.
    budget.held -= scope->m_reserved;
    budget.sparse_held -= scope->m_sparse_reserved;
    budget.released.notify_all();
    const uint64_t total = scope->m_reserved + bytes;
    budget.released.wait(lock, [&] {
      return budget.held + total <= budget.Limit() &&
             budget.sparse_held + scope->m_sparse_reserved <= kSparseBudget;
    });
    budget.held += scope->m_reserved;
    budget.sparse_held += scope->m_sparse_reserved;
  }
  // Output and file bytes never count toward the sparse part.
  budget.held += bytes;
  scope->m_reserved += bytes;
}

void ReserveOutputMemory(int64_t width, int64_t height, uint64_t bytes) {
  CheckPictureSize(width, height);
  AddToScope(bytes, [&] { return OutputTooLarge(width, height); });
}

void ReserveFileMemory(uint64_t bytes) {
  AddToScope(bytes, [&] {
    return "Het bestand past niet in het geheugen: " + std::to_string(bytes >> 20) +
           " MB is te groot.";
  });
}

void ReservePendingOutputMemory() {
  TPictureMemoryScope* scope = t_scope;
  if (!scope || scope->m_used || scope->m_pending == 0) return;
  const uint64_t bytes = scope->m_pending;
  scope->m_pending = 0;
  // m_used is set first so that AddToScope takes the bytes at once instead of putting them back
  // into m_pending.
  scope->m_used = true;
  AddToScope(bytes, [] { return std::string(); });
}

void ReserveDecoderMemory(int64_t width, int64_t height, uint64_t bytes, int64_t data_bytes) {
  Reserve(width, height, bytes, IsSparse(bytes, data_bytes));
}

void ReserveWholePicture(int64_t width, int64_t height, int64_t data_bytes,
                         uint64_t bytes_per_pixel) {
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // Reserved at the decoder's bytes per pixel, but judged sparse by the picture's own 4 bytes a
  // pixel.
  Reserve(width, height, pixels * bytes_per_pixel, IsSparse(pixels * 4, data_bytes));
}

void ReserveWholePicture(int64_t width, int64_t height, TStream& data) {
  CheckPictureSize(width, height);
  // Counting reads the rest of the file: only where it may make the picture sparse.
  const bool counted =
      PictureMemoryToReserve() &&
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > kSparseMinimumBytes;
  // -1 marks the data as not counted, so the decode is never judged sparse.
  ReserveWholePicture(width, height, counted ? BytesToEnd(data) : -1);
}

}  // namespace fotoloom
