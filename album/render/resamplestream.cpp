#include "album/render/resamplestream.h"

#include "album/render/rendererror.h"
#include "album/render/resamplepasses.h"

#include <QImage>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

using namespace detail;

namespace {
constexpr int kChunkRows = 32; // rows a worker takes at once: whole vector blocks
// Taps times rows one worker is worth starting for; below, the threads cost more than they save.
constexpr long long kWorkPerWorker = 20'000'000;
}

struct ResampleStream::Private
{
    QSize SourceSize, DestinationSize;
    FilterFunction Filter;
    float FilterWidth;
    Passes Kernel;
    Contributors Horizontal, Vertical;
    std::unique_ptr<std::uint8_t[]> Work;
    std::ptrdiff_t WorkStrideBytes = 0;

    // Picture mode: the rows live in the picture being filled.
    const std::uint8_t *Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    // Batch mode: chunk c lives in ring slot c % slots until a worker has reduced it.
    std::vector<std::uint8_t> Ring;
    std::ptrdiff_t RingStride = 0;
    std::vector<int> SlotChunk; // the chunk a slot holds, -1 when none
    std::vector<char> SlotBusy; // the slot's rows are not reduced yet

    // Chunks whose rows are all there wait in Tasks for any worker; the decoder waits on SlotFreed.
    std::mutex Lock;
    std::condition_variable TaskQueued;
    std::condition_variable SlotFreed;
    std::deque<int> Tasks;
    int Available = 0;
    int Queued = 0;
    bool Stopping = false;
    std::exception_ptr Failure; // the first failure of a worker, raised again by Finish
    std::vector<std::thread> Workers;

    int Chunks() const { return (SourceSize.height() + kChunkRows - 1) / kChunkRows; }
    int Slots() const { return static_cast<int>(SlotChunk.size()); }

    void ReduceRows(int begin, int end)
    {
        if (Bits) {
            Kernel.Row(ConstPlane{Bits, Stride}, SourceSize.width(), Plane{Work.get(), WorkStrideBytes},
                       DestinationSize.width(), Horizontal, begin, end);
            return;
        }
        const int slot = (begin / kChunkRows) % Slots();
        Kernel.Row(ConstPlane{Ring.data() + slot * kChunkRows * RingStride, RingStride}, SourceSize.width(),
                   Plane{Work.get() + begin * WorkStrideBytes, WorkStrideBytes}, DestinationSize.width(), Horizontal,
                   0, end - begin);
        {
            std::lock_guard lock(Lock);
            SlotBusy[static_cast<size_t>(slot)] = 0;
        }
        SlotFreed.notify_one();
    }

    void Worker()
    {
        for (;;) {
            std::unique_lock lock(Lock);
            TaskQueued.wait(lock, [&] { return !Tasks.empty() || Queued >= SourceSize.height() || Stopping; });
            if (Stopping || Tasks.empty())
                return;
            const int begin = Tasks.front();
            Tasks.pop_front();
            lock.unlock();
            try {
                ReduceRows(begin, std::min(begin + kChunkRows, SourceSize.height()));
            } catch (...) {
                {
                    std::lock_guard failed(Lock);
                    if (!Failure)
                        Failure = std::current_exception();
                    Stopping = true;
                }
                TaskQueued.notify_all();
                SlotFreed.notify_all();
                return;
            }
        }
    }

    void RaiseFailure()
    {
        if (Failure)
            std::rethrow_exception(Failure);
    }

    int WorkerCount() const
    {
        // One core keeps decoding.
        const long long work = static_cast<long long>(Horizontal.Pixel.size()) * SourceSize.height();
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const long long wanted = std::clamp(work / kWorkPerWorker, 1LL, static_cast<long long>(cores - 1));
        return static_cast<int>(std::min<long long>(wanted, Chunks()));
    }

    void StartWorkers()
    {
        for (int i = WorkerCount(); i > 0; --i)
            Workers.emplace_back([this] { Worker(); });
    }

    void Stop()
    {
        {
            std::lock_guard lock(Lock);
            Stopping = true;
        }
        TaskQueued.notify_all();
        SlotFreed.notify_all();
        Join();
    }

    void Join()
    {
        for (auto &w : Workers)
            if (w.joinable())
                w.join();
        Workers.clear();
    }

    void Announce(int rows)
    {
        const int height = SourceSize.height();
        int queued = 0;
        {
            std::lock_guard lock(Lock);
            Available = std::max(Available, std::min(rows, height));
            while (Queued < height && (Queued + kChunkRows <= Available || Available == height)) {
                Tasks.push_back(Queued);
                Queued = std::min(Queued + kChunkRows, height);
                ++queued;
            }
        }
        if (Queued >= height)
            TaskQueued.notify_all(); // the rest of the tasks, then every worker may leave
        else
            for (; queued > 0; --queued)
                TaskQueued.notify_one();
    }

    bool Matches(const QImage &source) const
    {
        return source.size() == SourceSize && source.format() == QImage::Format_RGB32 && source.constBits() == Bits;
    }

    QImage ColumnPass()
    {
        QImage destination(DestinationSize, QImage::Format_RGB32);
        RunColumnPass(Kernel, ConstPlane{Work.get(), WorkStrideBytes}, DestinationSize.width(),
                      DestinationSize.height(), Plane{destination.bits(), destination.bytesPerLine()}, Vertical);
        return destination;
    }
};

ResampleStream::ResampleStream(QSize sourceSize, QSize destinationSize, FilterFunction filter, float filterWidth,
                               ResampleKernel kernel)
    : d(std::make_unique<Private>())
{
    if (sourceSize.width() < 1 || sourceSize.height() < 1)
        throw RenderError("Source bitmap too small");
    d->SourceSize = sourceSize;
    d->DestinationSize = destinationSize.expandedTo(QSize(1, 1));
    d->Filter = filter;
    d->FilterWidth = filterWidth;
    d->Kernel = SelectPasses(kernel);
    d->Horizontal = BuildContributors(sourceSize.width(), d->DestinationSize.width(), filter, filterWidth);
    d->Vertical = BuildContributors(sourceSize.height(), d->DestinationSize.height(), filter, filterWidth);
    d->WorkStrideBytes = WorkStride(d->DestinationSize.width());
    // Every row is written by the row pass; only the padding the vector column pass reads is set here.
    d->Work.reset(new std::uint8_t[static_cast<size_t>(d->WorkStrideBytes) * sourceSize.height()]);
    const std::ptrdiff_t used = std::ptrdiff_t(d->DestinationSize.width()) * 4;
    for (int y = 0; y < sourceSize.height(); ++y)
        std::memset(d->Work.get() + y * d->WorkStrideBytes + used, 0, static_cast<size_t>(d->WorkStrideBytes - used));
}

ResampleStream::~ResampleStream()
{
    d->Stop();
}

void ResampleStream::RowsReady(const QImage &source, int rowsDone)
{
    if (d->Bits == nullptr) {
        if (!d->Ring.empty() || source.size() != d->SourceSize || source.format() != QImage::Format_RGB32)
            return; // Finish will start over from the whole picture
        d->Bits = source.constBits();
        d->Stride = source.bytesPerLine();
        d->StartWorkers();
    }
    if (d->Matches(source))
        d->Announce(rowsDone);
}

QImage ResampleStream::Finish(const QImage &source)
{
    if (d->Bits == nullptr || !d->Matches(source)) {
        d->Stop();
        QImage destination(d->DestinationSize, QImage::Format_RGB32);
        StretchAndResample(source, destination, d->Filter, d->FilterWidth);
        return destination;
    }
    d->Announce(d->SourceSize.height());
    d->Join();
    d->RaiseFailure();
    return d->ColumnPass();
}

void ResampleStream::RowsArrived(const uchar *bits, qsizetype stride, int firstRow, int count)
{
    if (d->Bits != nullptr)
        throw RenderError("Rows arrived for a picture that is filled in place");
    if (d->Ring.empty()) {
        const int slotCount = 2 * d->WorkerCount() + 2;
        d->RingStride = std::ptrdiff_t(d->SourceSize.width()) * 4;
        d->Ring.resize(static_cast<size_t>(slotCount) * kChunkRows * static_cast<size_t>(d->RingStride));
        d->SlotChunk.assign(static_cast<size_t>(slotCount), -1);
        d->SlotBusy.assign(static_cast<size_t>(slotCount), 0);
        d->StartWorkers();
    }
    const int end = std::min(firstRow + count, d->SourceSize.height());
    for (int y = std::max(firstRow, 0); y < end; ++y) {
        const int chunk = y / kChunkRows;
        const auto slot = static_cast<size_t>(chunk % d->Slots());
        if (d->SlotChunk[slot] != chunk) {
            // The slot still holds an older chunk until a worker has reduced it.
            std::unique_lock lock(d->Lock);
            d->SlotFreed.wait(lock, [&] { return !d->SlotBusy[slot] || d->Stopping; });
            if (d->Stopping)
                return; // a worker failed; Finish reports it
            d->SlotChunk[slot] = chunk;
            d->SlotBusy[slot] = 1;
        }
        std::memcpy(d->Ring.data() + (slot * kChunkRows + static_cast<size_t>(y % kChunkRows)) * static_cast<size_t>(d->RingStride),
                    bits + (y - firstRow) * stride, static_cast<size_t>(d->RingStride));
        if (y % kChunkRows == kChunkRows - 1 || y == d->SourceSize.height() - 1)
            d->Announce(y + 1);
    }
}

QImage ResampleStream::Finish()
{
    const bool complete = d->Available >= d->SourceSize.height();
    if (complete)
        d->Join();
    else
        d->Stop();
    d->RaiseFailure();
    if (!complete)
        throw RenderError("The picture ended before its last row");
    return d->ColumnPass();
}

} // namespace render
