#include "album/generate/renderqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace generate;

namespace {

// Work that shows how many photos run at once: each waits, up to a bound, for another to start
// beside it, so photos the budget lets run together are seen together.
class Overlap
{
public:
    void run()
    {
        std::unique_lock lock(m_lock);
        ++m_running;
        ++m_started;
        m_most = std::max(m_most, m_running);
        m_changed.notify_all();
        const int startedBefore = m_started;
        m_changed.wait_for(lock, std::chrono::milliseconds(400), [&] { return m_started > startedBefore; });
        --m_running;
    }
    int most()
    {
        std::unique_lock lock(m_lock);
        return m_most;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_running = 0;
    int m_started = 0;
    int m_most = 0;
};

void runAll(RenderQueue &queue, std::vector<RenderQueue::Photo> photos)
{
    const int count = int(photos.size());
    queue.start(std::move(photos));
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(queue.waitFor(i, 60000)) << i;
}

// The budget counts what is already running: photos that fit it only one at a time never run
// together, however many workers are free.
TEST(RenderQueue, BudgetAddsThePhotosAlreadyRunning)
{
    Overlap overlap;
    RenderQueue queue([&](int) { overlap.run(); }, 4, 100);
    runAll(queue, {{0, 60}, {1, 60}, {2, 60}, {3, 60}});
    EXPECT_EQ(overlap.most(), 1);
    EXPECT_EQ(queue.finished(), 4);
}

TEST(RenderQueue, PhotosThatFitTheBudgetTogetherRunTogether)
{
    Overlap overlap;
    RenderQueue queue([&](int) { overlap.run(); }, 4, 100);
    runAll(queue, {{0, 40}, {1, 40}, {2, 90}});
    EXPECT_EQ(overlap.most(), 2);
    EXPECT_EQ(queue.finished(), 3);
}

// The costliest photo starts first though another needs more memory: it is the one that would
// otherwise run alone at the end.
TEST(RenderQueue, TheCostliestPhotoStartsFirst)
{
    std::mutex lock;
    std::vector<int> order;
    RenderQueue queue(
        [&](int i) {
            std::lock_guard guard(lock);
            order.push_back(i);
        },
        1, 100);
    // A small progressive photo, a large sequential one, and two that say nothing of their work.
    runAll(queue, {{0, 10, -1, 0}, {1, 50, -1, 300}, {2, 20, -1, 900}, {3, 30, -1, 0}});
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 0}));
}

// A photo whose decoder turns out to keep less than it set aside gives the rest back: a photo that
// did not fit beside it starts while it is still being made.
TEST(RenderQueue, MemoryAPhotoGivesBackLetsTheNextStartBesideIt)
{
    for (const bool givesBack : {false, true}) {
        std::mutex lock;
        std::condition_variable changed;
        bool secondStarted = false, sawSecond = false;
        RenderQueue *running = nullptr;
        RenderQueue queue(
            [&](int i) {
                std::unique_lock wait(lock);
                if (i == 1) {
                    secondStarted = true;
                    changed.notify_all();
                    return;
                }
                if (givesBack) {
                    wait.unlock();
                    running->lower(0, 30);
                    running->lower(0, 90); // more than it holds now: ignored
                    wait.lock();
                }
                sawSecond = changed.wait_for(wait, std::chrono::milliseconds(givesBack ? 20000 : 300),
                                             [&] { return secondStarted; });
            },
            2, 100);
        running = &queue;
        runAll(queue, {{0, 80, -1, 2}, {1, 60, -1, 1}});
        EXPECT_EQ(sawSecond, givesBack);
        EXPECT_EQ(queue.finished(), 2);
    }
}

// Work spread over the pool: every index runs once, on up to as many threads as asked, and the
// call returns only once all have run.
TEST(RenderQueue, ForEachRunsEveryIndexOnceAndWaitsForAll)
{
    for (const int count : {0, 1, 100}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::atomic<int> atOnce{0}, most{0};
        RenderQueue::forEach(count, 3, [&](int i) {
            const int now = ++atOnce;
            int seen = most;
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++runs[size_t(i)];
            --atOnce;
        });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[size_t(i)], 1) << count << " " << i;
        EXPECT_LE(most, 3);
        EXPECT_EQ(atOnce, 0);
    }
}

} // namespace
