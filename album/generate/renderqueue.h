#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class QThreadPool;

namespace generate {

// Runs the photos of a render pass on the program's one worker pool, several
// at once: the costliest first, so that the last photo does not run alone, and
// only as many as fit a memory budget by the memory each sets aside (a photo
// larger than the whole budget runs when nothing else does; a running photo may
// give back what it turns out not to need). A photo that must wait for another
// (both write the same file) starts only once that one is done. The caller
// takes the results in album order with waitFor.
class RenderQueue
{
public:
    struct Photo
    {
        int index = 0;    // album position, passed to the work
        qint64 bytes = 0; // decoded size
        int after = -1;   // album position of the photo that must be done first, or -1
        qint64 work = 0;  // what making it costs, roughly; photos of equal work go largest first
    };

    // workers: photos at once (0: the pool's thread count). budget: bytes
    // of decoded pictures at once.
    RenderQueue(std::function<void(int index)> work, int workers, qint64 budget);
    ~RenderQueue(); // cancels and waits

    void start(std::vector<Photo> photos);
    // Whether photo index is done; waits at most milliseconds for it.
    bool waitFor(int index, int milliseconds);
    // Photo index, running, now holds at most bytes: what it set aside beyond that goes to the
    // photos waiting. Ignored for a photo not running or for more than it set aside.
    void lower(int index, qint64 bytes);
    // Photos not yet started are dropped; those running are waited for.
    void cancel();
    // How many photos are done.
    int finished();

    // Photos made at once for workers (0: the pool's thread count).
    static int workersFor(int workers);
    // Runs work(i) for every i in [0, count) on the pool, workers at once (0: the pool's thread
    // count), and waits for all. Not for the pool's own threads.
    static void forEach(int count, int workers, const std::function<void(int)> &work);
    // Sorts photos as the queue takes them: the costliest first.
    static void costliestFirst(std::vector<Photo> &photos);
    // Which of the waiting photos (costliest first) starts next, given the photos done (by album
    // position), how many run and the bytes they hold; -1 when none may start now.
    static int pick(const std::vector<Photo> &waiting, const std::vector<char> &done, int running, qint64 bytes,
                    qint64 budget);
    // What the photos of a render pass hold at once, in bytes: with the rest of a generation
    // (the program, its pages and the thumbnails kept for them) the whole stays within 400 MiB.
    static constexpr qint64 DefaultBudget = 344LL * 1024 * 1024;
    // The most one photo of a render pass may need; one beyond the budget above runs alone.
    static constexpr qint64 MostForOnePhoto = 1024LL * 1024 * 1024;

private:
    void dispatch(std::unique_lock<std::mutex> &lock);
    void finished(int index);

    std::function<void(int)> m_work;
    QThreadPool *m_pool;
    int m_workers;
    qint64 m_budget;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Photo> m_waiting; // costliest first
    std::vector<char> m_done;     // by album position
    std::vector<qint64> m_held;   // what each running photo has set aside, by album position
    int m_running = 0;
    int m_finished = 0;
    qint64 m_bytes = 0;
    bool m_cancelled = false;
};

} // namespace generate
