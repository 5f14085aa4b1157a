/*
 * Runs a pass's photos on the global Qt thread pool, at most m_workers at once, taking them
 * costliest first and starting one only while the bytes set aside by those running stay within the
 * budget. start sorts the photos and dispatches; each pool task runs the work, then finished()
 * frees its bytes, marks it done, dispatches more and wakes waiters. All shared state is guarded
 * by m_lock. The destructor cancels, which waits for running tasks, since each captures this.
 */
#include "album/generate/renderqueue.h"

#include "platform/core/memory.h"

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace generate {

RenderQueue::RenderQueue(std::function<void(int)> work, int workers, qint64 budget)
    : m_work(std::move(work)), m_pool(QThreadPool::globalInstance()), m_workers(workersFor(workers)), m_budget(budget)
{
    // A photo's pictures and its decoder's coefficients live for one photo: kept by the C library
    // once freed, they would make the process grow far past what the budget lets photos hold.
    static std::once_flag once;
    std::call_once(once, [] { core::returnLargeBlocksWhenFreed(); });
}

RenderQueue::~RenderQueue()
{
    cancel();
}

int RenderQueue::workersFor(int workers)
{
    return workers > 0 ? workers : std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

void RenderQueue::forEach(int count, int workers, const std::function<void(int)> &work)
{
    // The largest budget means bytes never hold a photo back, so only the worker count limits how
    // many run.
    RenderQueue queue(work, workers, std::numeric_limits<qint64>::max());
    std::vector<Photo> all;
    all.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        all.push_back({i, 0, -1, 0});
    queue.start(std::move(all));
    for (int i = 0; i < count; ++i)
        while (!queue.waitFor(i, 1000)) {
        }
}

void RenderQueue::start(std::vector<Photo> photos)
{
    std::unique_lock lock(m_lock);
    // Sized by the highest album position plus one, so m_done and m_held can be indexed by
    // position even when positions are sparse; an empty list gives size 0.
    int size = 0;
    for (const Photo &p : photos)
        size = std::max(size, p.index + 1);
    m_done.assign(size_t(size), 0);
    m_held.assign(size_t(size), 0);
    costliestFirst(photos);
    m_waiting = std::move(photos);
    dispatch(lock);
}

void RenderQueue::costliestFirst(std::vector<Photo> &photos)
{
    std::stable_sort(photos.begin(), photos.end(), [](const Photo &a, const Photo &b) {
        // Equal work goes by bytes: two photos of work 5 with 10 and 20 bytes run the 20-byte one
        // first; a full tie keeps input order.
        return a.work != b.work ? a.work > b.work : a.bytes > b.bytes;
    });
}

int RenderQueue::pick(const std::vector<Photo> &waiting, const std::vector<char> &done, int running, qint64 bytes,
                      qint64 budget)
{
    const auto next = std::find_if(waiting.begin(), waiting.end(), [&](const Photo &p) {
        const bool ready = p.after < 0 || done[size_t(p.after)];
        // With budget 100 and 60 held, a 50-byte photo is passed over for a later 40-byte one;
        // with nothing running any photo may start, however large.
        return ready && (running == 0 || bytes + p.bytes <= budget);
    });
    return next == waiting.end() ? -1 : int(next - waiting.begin());
}

// Under m_lock: starts the costliest waiting photos that may run now.
void RenderQueue::dispatch(std::unique_lock<std::mutex> &)
{
    while (!m_cancelled && m_running < m_workers) {
        const int next = pick(m_waiting, m_done, m_running, m_bytes, m_budget);
        if (next < 0)
            return;
        // Copied before the erase, which would leave a reference dangling.
        const Photo photo = m_waiting[size_t(next)];
        m_waiting.erase(m_waiting.begin() + next);
        ++m_running;
        m_bytes += photo.bytes;
        m_held[size_t(photo.index)] = photo.bytes;
        m_pool->start([this, photo] {
            try {
                m_work(photo.index);
            } catch (...) {
                // The work reports its own failures; the queue must go on.
            }
            finished(photo.index);
        });
    }
}

void RenderQueue::finished(int index)
{
    std::unique_lock lock(m_lock);
    m_done[size_t(index)] = 1;
    ++m_finished;
    --m_running;
    // Gives back what the photo still held, which lower may already have reduced.
    m_bytes -= std::exchange(m_held[size_t(index)], 0);
    dispatch(lock);
    m_changed.notify_all();
}

void RenderQueue::lower(int index, qint64 bytes)
{
    std::unique_lock lock(m_lock);
    // Only a reduction is taken; a photo already done has nothing left to give back.
    if (index < 0 || size_t(index) >= m_held.size() || m_done[size_t(index)] || bytes < 0
        || bytes >= m_held[size_t(index)])
        return;
    m_bytes -= m_held[size_t(index)] - bytes;
    m_held[size_t(index)] = bytes;
    dispatch(lock);
}

bool RenderQueue::waitFor(int index, int milliseconds)
{
    std::unique_lock lock(m_lock);
    // A position outside the queue counts as done.
    if (index < 0 || size_t(index) >= m_done.size())
        return true;
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_done[size_t(index)] != 0; });
}

int RenderQueue::finished()
{
    std::unique_lock lock(m_lock);
    return m_finished;
}

void RenderQueue::cancel()
{
    std::unique_lock lock(m_lock);
    m_cancelled = true;
    m_waiting.clear();
    // Woken by finished(), whose notify follows each photo's end.
    m_changed.wait(lock, [this] { return m_running == 0; });
}

} // namespace generate
