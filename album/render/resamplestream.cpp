#include "album/render/resamplestream.h"

#include "album/render/rendererror.h"
#include "album/render/resamplepasses.h"

#include <QImage>

#include <cmath>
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
constexpr int kChunkRows = 32; // source rows a worker reduces at once: whole vector blocks
constexpr int kBlockRows = 16; // output rows a worker makes at once
// A worker gets through about 15 taps (for one row, as counted below) while the decoder decodes one
// source pixel (about 6 ns against 0.4 ns). Workers are started for three times the work that keeps
// pace, so a busy machine rarely holds the decoder up, and no more: each shares the memory bus with
// the decoder, and on a loaded machine the threads only take turns.
constexpr long long kTapsPerDecodedPixel = 5;
// What JPEG-encoding an output pixel costs, in taps.
constexpr long long kTapsPerEncodedPixel = 16;
// Set by HelperLimit; 0 when the cores are all the stream's, None when the feeding thread works alone.
thread_local int tHelperLimit = 0;

// Work rows the ring holds when one block of output rows reads widest of them: those, the chunk
// being reduced, and two more chunks so that the other cores need not wait on each other.
int RingRows(long long widest)
{
    const long long rows = (widest + 4LL * kChunkRows - 1) / kChunkRows * kChunkRows;
    return static_cast<int>(std::min<long long>(rows, 1LL << 30));
}

// At most the taps BuildContributors finds per output pixel; known before the filter is evaluated.
long long TapsPerPixel(int srcLen, int dstLen, float filterWidth)
{
    const float scale = ScaleFactor(srcLen, dstLen);
    const double width = scale >= 1.0f ? filterWidth : static_cast<double>(filterWidth) / static_cast<double>(scale);
    return 2 * static_cast<long long>(std::ceil(width)) + 2;
}
} // namespace

struct ResampleStream::Private
{
    QSize SourceSize, DestinationSize;
    ScaledSource Scaled;
    FilterFunction Filter;
    float FilterWidth;
    Passes Kernel;
    // Built by the first worker, so the decoder starts at once.
    std::once_flag Built;
    Contributors Horizontal, Vertical;
    std::vector<int> BlockNeeds; // work rows from the top each block of output rows reads
    // The work rows live in a ring of WorkRows rows, row y at y % WorkRows: a chunk's rows are
    // reduced into it only once every block that reads the rows they replace is made.
    std::vector<int> LowestReadFrom; // by block: the lowest work row it or any later block reads
    Contributors VerticalInRing;     // Vertical with each row's place in the ring
    int WorkRows = 0;
    std::unique_ptr<std::uint8_t[]> Work;
    std::ptrdiff_t WorkStrideBytes = 0;
    QImage Destination;
    Plane DestinationPlane{};

    // Picture mode: the rows live in the picture being filled.
    const std::uint8_t *Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    // Row mode: chunk c lives in ring slot c % slots until a worker has reduced it.
    std::unique_ptr<std::uint8_t[]> Ring;
    std::ptrdiff_t RingStride = 0;
    std::vector<int> SlotChunk; // the chunk a slot holds, -1 when none
    std::vector<char> SlotBusy; // the slot's rows are not reduced yet
    int Written = 0;            // rows handed over so far

    // Chunks whose rows are all there and blocks whose work rows are all reduced wait for any
    // worker; the decoder waits on SlotFreed.
    std::mutex Lock;
    std::condition_variable TaskQueued;
    std::condition_variable SlotFreed;
    std::deque<int> RowTasks, BlockTasks;
    int Available = 0; // source rows final
    int Queued = 0;    // source rows queued for the row pass
    std::vector<char> ChunkDone;
    int Reduced = 0;      // work rows final from the top
    int BlocksQueued = 0; // blocks queued for the column pass, in order
    RowsMade Made;
    std::vector<char> BlockDone;
    int BlocksMade = 0;        // blocks made from the top
    int BlocksMadeFromTop = 0; // the same, for the ring: counted whether or not rows are passed on
    int RowsDelivered = 0;     // output rows passed to Made
    bool Delivering = false;   // a worker is passing rows to Made
    bool Stopping = false;
    std::exception_ptr Failure; // the first failure of a worker
    std::vector<std::thread> Workers;
    // No threads of its own: the feeding thread runs every task it makes possible before it goes on.
    bool Inline = tHelperLimit == ResampleStream::HelperLimit::None;

    int Height() const { return SourceSize.height(); }
    int Chunks() const { return (Height() + kChunkRows - 1) / kChunkRows; }
    int Blocks() const { return (DestinationSize.height() + kBlockRows - 1) / kBlockRows; }
    int Slots() const { return static_cast<int>(SlotChunk.size()); }
    bool AllQueued() const { return Queued >= Height() && BlocksQueued >= Blocks(); }

    void Build()
    {
        Horizontal = BuildContributors(SourceSize.width(), DestinationSize.width(), Filter, FilterWidth,
                                       WidthAxis(Scaled));
        Vertical = BuildContributors(Height(), DestinationSize.height(), Filter, FilterWidth, HeightAxis(Scaled));
        BlockNeeds.assign(static_cast<size_t>(Blocks()), 0);
        LowestReadFrom.assign(static_cast<size_t>(Blocks()), Height());
        int need = 0;
        int widest = 0; // work rows one block reads, from its lowest to its highest
        for (int b = 0; b < Blocks(); ++b) {
            int lowest = Height(), highest = 0;
            for (int i = b * kBlockRows; i < std::min((b + 1) * kBlockRows, DestinationSize.height()); ++i)
                for (int k = Vertical.First[i]; k < Vertical.First[i + 1]; ++k) {
                    lowest = std::min(lowest, Vertical.Pixel[k]);
                    highest = std::max(highest, Vertical.Pixel[k]);
                }
            need = std::max(need, highest + 1);
            BlockNeeds[static_cast<size_t>(b)] = need;
            LowestReadFrom[static_cast<size_t>(b)] = lowest;
            widest = std::max(widest, highest - lowest + 1);
        }
        for (int b = Blocks() - 2; b >= 0; --b)
            LowestReadFrom[size_t(b)] = std::min(LowestReadFrom[size_t(b)], LowestReadFrom[size_t(b) + 1]);
        // Room for what a block reads, the chunk being reduced and a few more for the other cores.
        WorkRows = std::min(Height(), RingRows(widest));
        VerticalInRing = Vertical;
        for (int &row : VerticalInRing.Pixel)
            row %= WorkRows;
        Work.reset(new std::uint8_t[static_cast<size_t>(WorkStrideBytes) * static_cast<size_t>(WorkRows)]);
        // Every row is written by the row pass; only the padding the vector column pass reads is set here.
        const std::ptrdiff_t used = std::ptrdiff_t(DestinationSize.width()) * 4;
        if (used < WorkStrideBytes)
            for (int y = 0; y < WorkRows; ++y)
                std::memset(Work.get() + y * WorkStrideBytes + used, 0, static_cast<size_t>(WorkStrideBytes - used));
    }

    // Under Lock: whether the chunk from row begin may be reduced into the ring now.
    bool RingRoomFor(int begin) const
    {
        if (WorkRows >= Height())
            return true;                                    // every row has a place of its own
        const int replaced = begin + kChunkRows - WorkRows; // rows below it are overwritten
        return replaced <= 0 || BlocksMadeFromTop >= Blocks()
               || LowestReadFrom[static_cast<size_t>(BlocksMadeFromTop)] >= replaced;
    }

    void ReduceRows(int begin, int end)
    {
        const Plane work{Work.get() + (begin % WorkRows) * WorkStrideBytes, WorkStrideBytes};
        if (Bits) {
            Kernel.Row(ConstPlane{Bits + begin * Stride, Stride}, SourceSize.width(), work, DestinationSize.width(),
                       Horizontal, 0, end - begin);
            return;
        }
        const int slot = (begin / kChunkRows) % Slots();
        Kernel.Row(ConstPlane{Ring.get() + slot * kChunkRows * RingStride, RingStride}, SourceSize.width(), work,
                   DestinationSize.width(), Horizontal, 0, end - begin);
    }

    void MakeBlock(int block)
    {
        const int begin = block * kBlockRows;
        const int end = std::min(begin + kBlockRows, DestinationSize.height());
        Kernel.Column(ConstPlane{Work.get(), WorkStrideBytes}, DestinationSize.width(), DestinationPlane,
                      VerticalInRing, begin, end);
    }

    // Under Lock: a chunk's work rows are final. Queues the blocks that now have every row they
    // read and returns how many.
    int ChunkReduced(int chunk)
    {
        ChunkDone[static_cast<size_t>(chunk)] = 1;
        if (!Bits)
            SlotBusy[static_cast<size_t>(chunk % Slots())] = 0;
        while (Reduced < Height() && ChunkDone[static_cast<size_t>(Reduced / kChunkRows)])
            Reduced = std::min(Reduced + kChunkRows, Height());
        int queued = 0;
        while (BlocksQueued < Blocks() && BlockNeeds[static_cast<size_t>(BlocksQueued)] <= Reduced) {
            BlockTasks.push_back(BlocksQueued++);
            ++queued;
        }
        return queued;
    }

    // Passes the output rows made from the top on, in order; the worker that finds nobody passing
    // them does it until it has caught up, so Made never runs twice at once.
    void Deliver(int block)
    {
        std::unique_lock lock(Lock);
        BlockDone[static_cast<size_t>(block)] = 1;
        while (BlocksMade < Blocks() && BlockDone[static_cast<size_t>(BlocksMade)])
            ++BlocksMade;
        if (Delivering)
            return;
        Delivering = true;
        for (;;) {
            const int end = std::min(BlocksMade * kBlockRows, DestinationSize.height());
            if (RowsDelivered >= end || Stopping)
                break;
            const int first = RowsDelivered;
            lock.unlock();
            Made(DestinationPlane.Bits + first * DestinationPlane.Stride, DestinationPlane.Stride, first, end - first);
            lock.lock();
            RowsDelivered = end;
        }
        Delivering = false;
    }

    void Wake(int queued)
    {
        if (AllQueued())
            TaskQueued.notify_all(); // the rest of the tasks, then every worker may leave
        else
            for (; queued > 0; --queued)
                TaskQueued.notify_one();
    }

    // Under Lock: takes the next task that may run now. Reduced chunks free the decoder's ring
    // slots: they go first. A chunk waits while the ring's rows it would replace are still to be read.
    bool TakeTask(int &task, bool &rowTask)
    {
        rowTask = !RowTasks.empty() && RingRoomFor(RowTasks.front());
        std::deque<int> &tasks = rowTask ? RowTasks : BlockTasks;
        if (tasks.empty())
            return false;
        task = tasks.front();
        tasks.pop_front();
        return true;
    }

    void RunTask(int task, bool rowTask)
    {
        if (!rowTask) {
            MakeBlock(task);
            {
                std::lock_guard lock(Lock);
                BlockDone[static_cast<size_t>(task)] = 1;
                while (BlocksMadeFromTop < Blocks() && BlockDone[static_cast<size_t>(BlocksMadeFromTop)])
                    ++BlocksMadeFromTop;
            }
            TaskQueued.notify_all(); // chunks waiting for ring rows may go on
            if (Made)
                Deliver(task);
            return;
        }
        ReduceRows(task, std::min(task + kChunkRows, Height()));
        {
            std::lock_guard lock(Lock);
            Wake(ChunkReduced(task / kChunkRows));
        }
        if (!Bits)
            SlotFreed.notify_one();
    }

    void RunTasks()
    {
        for (;;) {
            int task;
            bool rowTask;
            {
                std::unique_lock lock(Lock);
                const auto rowReady = [&] { return !RowTasks.empty() && RingRoomFor(RowTasks.front()); };
                TaskQueued.wait(lock, [&] {
                    return Stopping || rowReady() || !BlockTasks.empty() || (RowTasks.empty() && AllQueued());
                });
                if (Stopping || !TakeTask(task, rowTask))
                    return;
            }
            RunTask(task, rowTask);
        }
    }

    // The feeding thread's share when it works alone: every task that may run now.
    void RunReadyTasks()
    {
        std::call_once(Built, [this] { Build(); });
        for (;;) {
            int task;
            bool rowTask;
            {
                std::lock_guard lock(Lock);
                if (!TakeTask(task, rowTask))
                    return;
            }
            RunTask(task, rowTask);
        }
    }

    void Worker()
    {
        try {
            std::call_once(Built, [this] { Build(); });
            RunTasks();
        } catch (...) {
            {
                std::lock_guard failed(Lock);
                if (!Failure)
                    Failure = std::current_exception();
                Stopping = true;
            }
            TaskQueued.notify_all();
            SlotFreed.notify_all();
        }
    }

    void RaiseFailure()
    {
        if (Failure)
            std::rethrow_exception(Failure);
    }

    int WorkerCount() const
    {
        if (Inline)
            return 0;
        const long long outputPixels = static_cast<long long>(DestinationSize.width()) * DestinationSize.height();
        const long long work = TapsPerPixel(SourceSize.width(), DestinationSize.width(), FilterWidth)
                                   * DestinationSize.width() * Height()
                               + TapsPerPixel(Height(), DestinationSize.height(), FilterWidth) * outputPixels
                               + (Made ? kTapsPerEncodedPixel * outputPixels : 0);
        const long long pace = kTapsPerDecodedPixel * SourceSize.width() * Height();
        // One core keeps decoding.
        const unsigned cores = std::max(2u, Cores());
        const long long most = tHelperLimit > 0 ? std::min<long long>(tHelperLimit, cores - 1) : cores - 1;
        const long long wanted = std::clamp((work + pace - 1) / pace, 1LL, most);
        return static_cast<int>(std::min<long long>(wanted, Chunks()));
    }

    void StartWorkers()
    {
        ChunkDone.assign(static_cast<size_t>(Chunks()), 0);
        for (int i = WorkerCount(); i > 0; --i)
            Workers.emplace_back([this] { Worker(); });
    }

    void StartRing()
    {
        // A slot per worker and a few for the decoder to run ahead while the workers are busy.
        const int slotCount = WorkerCount() + 3;
        RingStride = (std::ptrdiff_t(SourceSize.width()) * 4 + 63) & ~std::ptrdiff_t(63);
        Ring.reset(new std::uint8_t[static_cast<size_t>(slotCount) * kChunkRows * static_cast<size_t>(RingStride)]);
        SlotChunk.assign(static_cast<size_t>(slotCount), -1);
        SlotBusy.assign(static_cast<size_t>(slotCount), 0);
        StartWorkers();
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
        std::lock_guard lock(Lock);
        Available = std::max(Available, std::min(rows, Height()));
        int queued = 0;
        while (Queued < Height() && (Queued + kChunkRows <= Available || Available == Height())) {
            RowTasks.push_back(Queued);
            Queued = std::min(Queued + kChunkRows, Height());
            ++queued;
        }
        Wake(queued);
    }

    // Rows [0, rows) are final: queues their chunks and, with no threads of its own, runs them.
    void RowsFinal(int rows)
    {
        Announce(rows);
        if (Inline)
            RunReadyTasks();
    }

    bool Matches(const QImage &source) const
    {
        return source.size() == SourceSize && source.format() == QImage::Format_RGB32 && source.constBits() == Bits;
    }

    // Every row has been announced: the workers finish the passes and leave.
    QImage Complete()
    {
        Join();
        RaiseFailure();
        if (BlocksMadeFromTop < Blocks())
            throw RenderError("The resampling was stopped");
        return Destination;
    }
};

qint64 ResampleStream::MemoryFor(QSize sourceSize, QSize destinationSize, int helpers)
{
    const QSize destination = destinationSize.expandedTo(QSize(1, 1));
    // The rows of the ring: what one block of output rows reads under the Lanczos3 filter at most.
    const int height = std::max(sourceSize.height(), 1);
    const double scale = ScaleFactor(height, destination.height());
    const double width = scale >= 1.0 ? 3.0 : 3.0 / scale;
    const double widest = std::ceil((kBlockRows - 1) / std::min(scale, 1.0)) + 2 * std::ceil(width) + 4;
    const double rows = std::min<double>(height, RingRows(static_cast<long long>(std::min(widest, 1e9))));
    const double work = double((destination.width() + 7LL) / 8 * 8 * 4) * rows;
    // As many ring slots as StartRing makes.
    const double ring = double(std::max(1, helpers) + 3) * kChunkRows
                        * (double(std::max(sourceSize.width(), 0)) * 4 + 63);
    const double bytes = work + ring + double(destination.width()) * destination.height() * 4;
    return bytes >= 9e18 ? qint64(9e18) : qint64(bytes);
}

ResampleStream::HelperLimit::HelperLimit(int helpers) : m_previous(tHelperLimit)
{
    tHelperLimit = std::max(HelperLimit::None, helpers);
}

ResampleStream::HelperLimit::~HelperLimit()
{
    tHelperLimit = m_previous;
}

ResampleStream::ResampleStream(QSize sourceSize, QSize destinationSize, FilterFunction filter, float filterWidth,
                               ResampleKernel kernel)
    : ResampleStream(sourceSize, ScaledSource{}, destinationSize, filter, filterWidth, kernel)
{
}

ResampleStream::ResampleStream(QSize sourceSize, const ScaledSource &scaled, QSize destinationSize,
                               FilterFunction filter, float filterWidth, ResampleKernel kernel)
    : d(std::make_unique<Private>())
{
    if (sourceSize.width() < 1 || sourceSize.height() < 1)
        throw RenderError("Source bitmap too small");
    d->SourceSize = sourceSize;
    d->Scaled = scaled;
    d->DestinationSize = destinationSize.expandedTo(QSize(1, 1));
    d->Filter = filter;
    d->FilterWidth = filterWidth;
    d->Kernel = SelectPasses(kernel);
    d->WorkStrideBytes = WorkStride(d->DestinationSize.width());
    d->BlockDone.assign(static_cast<size_t>(d->Blocks()), 0);
    d->Destination = QImage(d->DestinationSize, QImage::Format_RGB32);
    if (d->Destination.isNull())
        throw RenderError("Not enough memory for the resampled picture");
    d->DestinationPlane = Plane{d->Destination.bits(), d->Destination.bytesPerLine()};
}

ResampleStream::~ResampleStream()
{
    d->Stop();
}

void ResampleStream::RowsReady(const QImage &source, int rowsDone)
{
    if (d->Bits == nullptr) {
        if (d->Ring || source.size() != d->SourceSize || source.format() != QImage::Format_RGB32)
            return; // Finish will start over from the whole picture
        d->Bits = source.constBits();
        d->Stride = source.bytesPerLine();
        d->StartWorkers();
    }
    if (d->Matches(source))
        d->RowsFinal(rowsDone);
}

QImage ResampleStream::Finish(const QImage &source)
{
    if (d->Bits == nullptr || !d->Matches(source)) {
        d->Stop();
        QImage destination(d->DestinationSize, QImage::Format_RGB32);
        StretchAndResample(source, d->Scaled, destination, d->Filter, d->FilterWidth);
        if (d->Made)
            d->Made(destination.constBits(), destination.bytesPerLine(), 0, destination.height());
        return destination;
    }
    d->RowsFinal(d->Height());
    return d->Complete();
}

ResampleStream::RowRoom ResampleStream::RoomFor(int firstRow, int count)
{
    if (d->Bits != nullptr)
        throw RenderError("Rows arrived for a picture that is filled in place");
    if (firstRow != d->Written || firstRow >= d->Height() || count < 1)
        throw RenderError("Rows must arrive in order from the top");
    if (!d->Ring)
        d->StartRing();
    const int chunk = firstRow / kChunkRows;
    const auto slot = static_cast<size_t>(chunk % d->Slots());
    if (d->SlotChunk[slot] != chunk) {
        // The slot still holds an older chunk until a worker has reduced it.
        {
            std::unique_lock lock(d->Lock);
            if (d->Inline && d->SlotBusy[slot]) {
                // Nobody else frees it: the tasks that may run now must.
                lock.unlock();
                d->RunReadyTasks();
                lock.lock();
                if (d->SlotBusy[slot])
                    throw RenderError("The resampling cannot go on: its rows are all in use");
            }
            d->SlotFreed.wait(lock, [&] { return !d->SlotBusy[slot] || d->Stopping; });
            if (!d->Stopping) {
                d->SlotChunk[slot] = chunk;
                d->SlotBusy[slot] = 1;
            }
        }
        if (d->SlotChunk[slot] != chunk) {
            d->RaiseFailure();
            throw RenderError("The resampling was stopped");
        }
    }
    const int n = std::min({count, (chunk + 1) * kChunkRows - firstRow, d->Height() - firstRow});
    uchar *bits = d->Ring.get() + (slot * kChunkRows + static_cast<size_t>(firstRow % kChunkRows)) * d->RingStride;
    return {bits, d->RingStride, n};
}

void ResampleStream::RowsWritten(int firstRow, int count)
{
    const int chunkEnd = std::min((firstRow / kChunkRows + 1) * kChunkRows, d->Height());
    if (!d->Ring || firstRow != d->Written || count < 0 || firstRow + count > chunkEnd)
        throw RenderError("Rows written outside the room given for them");
    d->Written = firstRow + count;
    if (d->Written == chunkEnd)
        d->RowsFinal(d->Written);
}

void ResampleStream::RowsArrived(const uchar *bits, qsizetype stride, int firstRow, int count)
{
    const int end = std::min(firstRow + count, d->Height());
    const auto rowBytes = static_cast<size_t>(d->SourceSize.width()) * 4;
    for (int y = firstRow; y < end;) {
        const RowRoom room = RoomFor(y, end - y);
        for (int i = 0; i < room.Count; ++i)
            std::memcpy(room.Bits + i * room.Stride, bits + (y - firstRow + i) * stride, rowBytes);
        RowsWritten(y, room.Count);
        y += room.Count;
    }
}

void ResampleStream::OnRowsMade(RowsMade rowsMade)
{
    if (!d->Workers.empty())
        throw RenderError("Rows are already being made");
    d->Made = std::move(rowsMade);
}

QImage ResampleStream::Finish()
{
    if (d->Available < d->Height()) {
        d->Stop();
        d->RaiseFailure();
        throw RenderError("The picture ended before its last row");
    }
    return d->Complete();
}

} // namespace render
