#include "album/render/resamplestream.h"

#include "album/render/rendererror.h"
#include "album/render/resamplepasses.h"

#include <QImage>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

using namespace detail;

namespace {
constexpr int kChunkRows = 16; // rows a worker takes at once: whole vector blocks
}

struct ResampleStream::Private
{
    QSize SourceSize, DestinationSize;
    FilterFunction Filter;
    float FilterWidth;
    Passes Kernel;
    Contributors Horizontal, Vertical;
    std::vector<std::uint8_t> Work;
    std::ptrdiff_t WorkStrideBytes = 0;

    const std::uint8_t *Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    std::mutex Lock;
    std::condition_variable Changed;
    int Available = 0;
    int NextRow = 0;
    bool Stopping = false;
    std::vector<std::thread> Workers;

    void Worker()
    {
        for (;;) {
            std::unique_lock lock(Lock);
            if (NextRow >= SourceSize.height())
                return;
            const int begin = NextRow;
            const int end = std::min(begin + kChunkRows, SourceSize.height());
            NextRow = end;
            Changed.wait(lock, [&] { return Available >= end || Stopping; });
            if (Stopping)
                return;
            lock.unlock();
            Kernel.Row(ConstPlane{Bits, Stride}, SourceSize.width(), Plane{Work.data(), WorkStrideBytes},
                       DestinationSize.width(), Horizontal, begin, end);
        }
    }

    void Start(const QImage &source)
    {
        Bits = source.constBits();
        Stride = source.bytesPerLine();
        // One core keeps decoding.
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const int count = static_cast<int>(std::min<unsigned>(cores - 1, (SourceSize.height() + kChunkRows - 1) / kChunkRows));
        for (int i = 0; i < count; ++i)
            Workers.emplace_back([this] { Worker(); });
    }

    void Stop()
    {
        {
            std::lock_guard lock(Lock);
            Stopping = true;
        }
        Changed.notify_all();
        Join();
    }

    void Join()
    {
        for (auto &w : Workers)
            if (w.joinable())
                w.join();
        Workers.clear();
    }

    bool Matches(const QImage &source) const
    {
        return source.size() == SourceSize && source.format() == QImage::Format_RGB32 && source.constBits() == Bits;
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
    d->Work.assign(static_cast<size_t>(d->WorkStrideBytes) * sourceSize.height(), 0);
}

ResampleStream::~ResampleStream()
{
    d->Stop();
}

void ResampleStream::RowsReady(const QImage &source, int rowsDone)
{
    if (d->Workers.empty() && d->Bits == nullptr) {
        if (source.size() != d->SourceSize || source.format() != QImage::Format_RGB32)
            return; // Finish will start over from the whole picture
        d->Start(source);
    }
    if (!d->Matches(source))
        return;
    {
        std::lock_guard lock(d->Lock);
        d->Available = std::max(d->Available, std::min(rowsDone, d->SourceSize.height()));
    }
    d->Changed.notify_all();
}

QImage ResampleStream::Finish(const QImage &source)
{
    QImage destination(d->DestinationSize, QImage::Format_RGB32);
    if (d->Bits == nullptr || !d->Matches(source)) {
        d->Stop();
        StretchAndResample(source, destination, d->Filter, d->FilterWidth);
        return destination;
    }
    RowsReady(source, d->SourceSize.height());
    d->Join();
    RunColumnPass(d->Kernel, ConstPlane{d->Work.data(), d->WorkStrideBytes}, d->DestinationSize.width(),
                  d->DestinationSize.height(), Plane{destination.bits(), destination.bytesPerLine()}, d->Vertical);
    return destination;
}

} // namespace render
