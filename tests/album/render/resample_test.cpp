/*
 * Checks the image resampler through its one-shot entry point StretchAndResample, its contributor
 * tables from detail::BuildContributors, and ResampleStream, which takes source rows as they
 * arrive. Resample wraps StretchAndResample into a fresh RGB32 bitmap, so results from the plain,
 * SSE2, AVX2 and Auto kernels can be compared byte for byte. Stream tests feed rows in random
 * batches in three ways: from a QImage that fills up, from buffers copied away, or written into
 * the stream's own room. In each case Finish must return exactly what the one-shot call gives. The
 * parameterised suite runs every stream test once with helper threads and once with the feeding
 * thread working alone.
 */
#include "album/render/rendererror.h"
#include "album/render/resample.h"
#include "album/render/resamplepasses.h"
#include "album/render/resamplestream.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace render;

namespace {

// Each call draws three values per pixel from the shared generator, so successive pictures differ
// while a fixed seed keeps the whole sequence repeatable.
QImage RandomPicture(int w, int h, std::mt19937 &rng)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < h; ++y) {
        auto *p = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qRgb(byte(rng), byte(rng), byte(rng));
    }
    return img;
}

// Callers that name no filter get whatever entry 5 of ResampleFilters holds, so those checks
// depend on the order of that table.
QImage Resample(const QImage &src, int w, int h, ResampleKernel kernel = ResampleKernel::Plain,
                const ResampleFilter &f = ResampleFilters[5])
{
    QImage dst(w, h, QImage::Format_RGB32);
    StretchAndResample(src, dst, f.Filter, f.Width, kernel);
    return dst;
}

// Each channel gets a different signal from one value: red is g, green is g / 2 truncated, blue is
// 255 - g, so 250 becomes (250, 125, 5).
QImage Row(std::initializer_list<int> greys)
{
    QImage img(static_cast<int>(greys.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int g : greys)
        img.setPixel(x++, 0, qRgb(g, g / 2, 255 - g));
    return img;
}

} // namespace

TEST(Resample, SameSizeReproducesTheSource)
{
    std::mt19937 rng(1);
    const QImage src = RandomPicture(10, 10, rng);
    for (auto kernel : {ResampleKernel::Plain, ResampleKernel::Sse2, ResampleKernel::Avx2}) {
        // A kernel the running CPU lacks is skipped, so on such a machine only the remaining
        // kernels are compared with the source.
        if (ResampleKernelAvailable(kernel)) {
            EXPECT_EQ(Resample(src, 10, 10, kernel), src);
        }
    }
}

TEST(Resample, DoublingPutsEveryOtherPixelOnTheSource)
{
    const QImage src = Row({10, 200, 30, 240});
    // Four pixels stretched to seven give a scale of (7 - 1) / (4 - 1) = 2, so output column 2x
    // lands exactly on source column x and must copy it.
    const QImage dst = Resample(src, 7, 1);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.pixel(2 * x, 0), src.pixel(x, 0)) << x;
}

TEST(Resample, ReducingWidensTheSupportAndScalesTheWeights)
{
    const auto c = detail::BuildContributors(1000, 100, Lanczos3Filter, 3.0f);
    const float scale = detail::ScaleFactor(1000, 100);
    // The scale maps end pixel to end pixel: (100 - 1) / (1000 - 1), about 0.0991, rather than 100
    // / 1000.
    EXPECT_EQ(scale, 99.0f / 999.0f);
    const int mid = 50;
    // On reduction the filter's reach of 3 grows by 1 / scale to about 30.3 source pixels each
    // side, so about 61 taps; the bounds allow for rounding at both ends.
    EXPECT_GE(c.Count(mid), 59);
    EXPECT_LE(c.Count(mid), 63);
    float sum = 0;
    // Column mid's taps are the range from First[mid] up to First[mid + 1], so the weights must be
    // normalised to sum to one.
    for (int k = c.First[mid]; k < c.First[mid + 1]; ++k)
        sum += c.Weight[k];
    EXPECT_NEAR(sum, 1.0f, 0.01f);
    // The middle tap sits on the filter's centre, and after scaling its weight is close to the
    // scale itself, about 0.0991.
    EXPECT_NEAR(c.Weight[c.First[mid] + c.Count(mid) / 2], scale, 0.001f);
}

TEST(Resample, EdgesMirrorWithoutRepeatingTheFirstPixel)
{
    // 10 -> 10: column 0 reaches j = -3..3, column 9 reaches j = 6..12.
    const auto wide = detail::BuildContributors(
        10, 10, [](float) { return 1.0f; }, 3.0f);
    // On the left, index -k mirrors to k, so pixel 0 appears once; on the right, 10 maps to 9, 11
    // to 8 and 12 to 7, so the last pixel appears twice.
    std::vector<int> first(wide.Pixel.begin() + wide.First[0], wide.Pixel.begin() + wide.First[1]);
    EXPECT_EQ(first, (std::vector<int>{3, 2, 1, 0, 1, 2, 3}));
    std::vector<int> last(wide.Pixel.begin() + wide.First[9], wide.Pixel.begin() + wide.First[10]);
    EXPECT_EQ(last, (std::vector<int>{6, 7, 8, 9, 9, 8, 7}));
}

TEST(Resample, OvershootIsClampedNotWrapped)
{
    // A hard step makes the windowed filter ring beyond 0 and 255; wrapping would turn a small
    // negative value on the dark side into a bright byte.
    const QImage src = Row({0, 0, 0, 255, 255, 255});
    const QImage dst = Resample(src, 16, 1);
    // With 6 -> 16 the scale is 5 / 15, so output x reads source x / 3: below 6 that lies under 2,
    // in the dark part, and above 9 it lies beyond 3, in the bright part.
    for (int x = 0; x < 16; ++x) {
        const int v = qRed(dst.pixel(x, 0));
        if (x < 6) {
            EXPECT_LT(v, 128) << x;
        }
        if (x > 9) {
            EXPECT_GT(v, 128) << x;
        }
    }
}

TEST(Resample, RejectsAnEmptySource)
{
    QImage dst(4, 4, QImage::Format_RGB32);
    try {
        // A default QImage has no pixels, and the message is checked word for word.
        StretchAndResample(QImage(), dst, Lanczos3Filter, 3.0f);
        // Reached only when no exception is thrown.
        FAIL();
    } catch (const RenderError &e) {
        EXPECT_STREQ(e.what(), "Source bitmap too small");
    }
}

// The rule: 32-bit products and sums in tap order, no fused multiply-add, clamp, then round half
// to even. These bytes were checked against a separate implementation that rounds every step
// to 32 bits by hand.
TEST(Resample, FixedRuleGivesKnownBytes)
{
    const QImage src = Row({0, 17, 250, 3, 128, 99, 255});
    const QImage down = Resample(src, 3, 1);
    const QImage up = Resample(src, 11, 1);
    std::vector<int> got;
    for (int x = 0; x < 3; ++x)
        got.push_back(qRed(down.pixel(x, 0)));
    for (int x = 0; x < 11; ++x)
        got.push_back(qBlue(up.pixel(x, 0)));
    // The first three values are reds of the 7 -> 3 reduction, the next eleven are blues of the 7
    // -> 11 enlargement, so both directions and two channels are pinned.
    const std::vector<int> expected = {61, 97, 190, 255, 255, 186, 16, 84, 252, 193, 121, 158, 106, 0};
    EXPECT_EQ(got, expected);
}

TEST(Resample, VectorKernelsMatchThePlainLoop)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(1, 70);
    // Sixty rounds with each side drawn from 1 to 70 mix reduction with enlargement on each axis,
    // and round % size walks through every filter in the table.
    for (int round = 0; round < 60; ++round) {
        const int sw = size(rng), sh = size(rng), dw = size(rng), dh = size(rng);
        const QImage src = RandomPicture(sw, sh, rng);
        const ResampleFilter &f = ResampleFilters[round % ResampleFilters.size()];
        const QImage plain = Resample(src, dw, dh, ResampleKernel::Plain, f);
        for (auto kernel : {ResampleKernel::Sse2, ResampleKernel::Avx2}) {
            if (ResampleKernelAvailable(kernel)) {
                // ASSERT stops at the first mismatch, and the message gives the filter and both
                // sizes so the case can be replayed.
                ASSERT_EQ(Resample(src, dw, dh, kernel, f), plain)
                    << f.Name << " " << sw << "x" << sh << " -> " << dw << "x" << dh;
            }
        }
    }
    // One big enough to run on several threads.
    const QImage big = RandomPicture(1500, 1000, rng);
    const QImage plain = Resample(big, 333, 217);
    // Auto picks its own kernel, and its bytes must still equal the plain loop's on a picture this
    // large.
    EXPECT_EQ(Resample(big, 333, 217, ResampleKernel::Auto), plain);
}

TEST(Resample, TinySizesStayInsideTheBitmap)
{
    // Only the output size is checked across these tiny sizes; any read or write outside the
    // bitmap would have to show up elsewhere.
    std::mt19937 rng(3);
    for (int s : {1, 2, 3, 5})
        for (int d : {1, 2, 3, 9}) {
            const QImage src = RandomPicture(s, s, rng);
            for (auto kernel : {ResampleKernel::Plain, ResampleKernel::Auto}) {
                const QImage dst = Resample(src, d, d, kernel);
                EXPECT_EQ(dst.size(), QSize(d, d));
            }
        }
    QImage grey(1, 1, QImage::Format_RGB32);
    grey.fill(qRgb(90, 90, 90));
    // Every tap of a one-pixel source mirrors back onto that pixel, so a flat colour must come out
    // unchanged at every output position.
    const QImage up = Resample(grey, 3, 2, ResampleKernel::Plain, ResampleFilters[1]);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(up.pixel(x, y), qRgb(90, 90, 90));
}

// Every stream test runs with helper threads and with the feeding thread working alone (as
// when several photos are made at once): the bytes must not differ.
namespace {

// Fine stripes across the whole picture: any shift of the grid shows.
QImage Stripes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *p = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // v stays between about 27 and 227, so no channel clamps, and the sine repeats about
            // every 46 columns.
            const int v = int(127.5 + 100 * std::sin(x / 7.3) * std::cos(y / 9.1));
            p[x] = qRgb(v, 255 - v, v / 2);
        }
    }
    return img;
}

// Each pixel the mean of the d x d pixels it covers, as a DCT-scaled decode stands for them.
QImage BoxReduced(const QImage &picture, int d)
{
    // Sizes round up, so 1203 / 8 gives 151 columns, and the last column averages only the three
    // pixels that exist, because n counts only real pixels.
    QImage out((picture.width() + d - 1) / d, (picture.height() + d - 1) / d, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int sum[3] = {}, n = 0;
            for (int j = y * d; j < std::min(picture.height(), (y + 1) * d); ++j)
                for (int i = x * d; i < std::min(picture.width(), (x + 1) * d); ++i, ++n) {
                    const QRgb p = picture.pixel(i, j);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            // Integer division truncates each mean.
            out.setPixel(x, y, qRgb(sum[0] / n, sum[1] / n, sum[2] / n));
        }
    return out;
}

double Psnr(const QImage &a, const QImage &b)
{
    double squares = 0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16}) {
                // Shifts of 0, 8 and 16 pick the blue, green and red bytes of a QRgb.
                const int e = int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF);
                squares += double(e) * e;
                ++n;
            }
    // Identical pictures would divide by zero, so they report a fixed 99 dB.
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / squares);
}

} // namespace

// A decode at 1/2, 1/4 or 1/8 resampled as a ScaledSource lands on the whole picture's grid: its
// result is close to resampling the whole picture (PSNR), where resampling it as a picture of its
// own shifts the detail by up to half a decoded pixel. The plain and the streamed resampling agree
// on it.
TEST(Resample, AScaledSourceKeepsTheWholePicturesGrid)
{
    const QImage whole = Stripes(1203, 901);
    const QSize out(160, 119);
    const QImage reference = Resample(whole, out.width(), out.height());
    for (int d : {2, 4, 8}) {
        const QImage scaled = BoxReduced(whole, d);
        QImage onGrid(out, QImage::Format_RGB32), onItsOwn(out, QImage::Format_RGB32);
        // ScaledSource gives the whole picture's size and the denominator, so output positions are
        // placed on the whole picture's grid rather than the decoded one.
        StretchAndResample(scaled, ScaledSource{whole.size(), d}, onGrid, Lanczos3Filter, 3.0f);
        StretchAndResample(scaled, onItsOwn, Lanczos3Filter, 3.0f);
        EXPECT_GE(Psnr(onGrid, reference), 33.0) << "1/" << d;
        // Keeping the grid must win by at least 10 dB over resampling the decode as a picture of
        // its own.
        EXPECT_GE(Psnr(onGrid, reference), Psnr(onItsOwn, reference) + 10.0) << "1/" << d;

        ResampleStream stream(scaled.size(), ScaledSource{whole.size(), d}, out, Lanczos3Filter, 3.0f);
        // All rows arrive in one call, and the streamed result must still equal the one-shot
        // result byte for byte.
        stream.RowsArrived(scaled.constBits(), scaled.bytesPerLine(), 0, scaled.height());
        EXPECT_EQ(stream.Finish(), onGrid) << "1/" << d;
    }
    // Denominator 1 is the picture itself.
    QImage same(out, QImage::Format_RGB32);
    // With denominator 1 the source is the whole picture, so the result must match the plain
    // resampling exactly.
    StretchAndResample(whole, ScaledSource{whole.size(), 1}, same, Lanczos3Filter, 3.0f);
    EXPECT_EQ(same, reference);
}

class ResampleStreamThreads : public ::testing::TestWithParam<int>
{
    // Built from the test parameter, which is 0 or HelperLimit::None, and held for the whole test.
    const ResampleStream::HelperLimit m_helpers{GetParam()};
};

// The name function turns the two parameter values into readable test names.
INSTANTIATE_TEST_SUITE_P(ResampleStream, ResampleStreamThreads, ::testing::Values(0, ResampleStream::HelperLimit::None),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == 0 ? "Helpers" : "FeedingThreadAlone");
                         });

TEST_P(ResampleStreamThreads, RowsArrivingInBatchesGiveTheSameBytes)
{
    std::mt19937 rng(5);
    for (QSize size : {QSize(900, 700), QSize(37, 5), QSize(64, 1)}) {
        const QImage src = RandomPicture(size.width(), size.height(), rng);
        const QSize out(size.width() / 3 + 1, size.height() / 3 + 1);
        // The stream reads the rows of the buffer it was shown, as a decoder fills them.
        QImage filling(size, QImage::Format_RGB32);
        filling.fill(0);
        ResampleStream stream(size, out, Lanczos3Filter, 3.0f);
        int done = 0;
        while (done < size.height()) {
            // Each batch adds between 1 and 40 rows.
            const int next = std::min(size.height(), done + 1 + static_cast<int>(rng() % 40));
            for (int y = done; y < next; ++y)
                std::memcpy(filling.scanLine(y), src.constScanLine(y), static_cast<size_t>(src.bytesPerLine()));
            done = next;
            // The stream gets the whole buffer together with how many rows from the top are
            // complete.
            stream.RowsReady(filling, done);
        }
        // Finish is handed the complete buffer, and the result must equal resampling the source in
        // one call.
        EXPECT_EQ(stream.Finish(filling), Resample(src, out.width(), out.height()));
    }
    // A picture other than the one announced is resampled from scratch.
    const QImage other = RandomPicture(50, 40, rng);
    ResampleStream stream(QSize(50, 40), QSize(20, 10), Lanczos3Filter, 3.0f);
    // No rows were ever passed, so Finish must resample the picture it is given from scratch.
    EXPECT_EQ(stream.Finish(other), Resample(other, 20, 10));
}

TEST_P(ResampleStreamThreads, BatchesCopiedAwayGiveTheSameBytes)
{
    std::mt19937 rng(9);
    for (QSize size : {QSize(700, 2000), QSize(13, 3)}) {
        const QImage src = RandomPicture(size.width(), size.height(), rng);
        const QSize out(size.width() / 4 + 1, size.height() / 4 + 1);
        ResampleStream stream(size, out, Lanczos3Filter, 3.0f);
        // Room for 40 rows, the largest batch the loop below draws.
        std::vector<uchar> batch(static_cast<size_t>(src.bytesPerLine()) * 40);
        for (int done = 0; done < size.height();) {
            const int count = std::min(size.height() - done, 1 + static_cast<int>(rng() % 40));
            for (int i = 0; i < count; ++i)
                std::memcpy(batch.data() + i * src.bytesPerLine(), src.constScanLine(done + i),
                            static_cast<size_t>(src.bytesPerLine()));
            stream.RowsArrived(batch.data(), src.bytesPerLine(), done, count);
            // Overwriting the buffer after each call shows that the stream copied every row it
            // still needs.
            std::fill(batch.begin(), batch.end(), uchar(0x5A)); // the rows are not kept
            done += count;
        }
        EXPECT_EQ(stream.Finish(), Resample(src, out.width(), out.height()));
    }
    ResampleStream cut(QSize(20, 20), QSize(5, 5), Lanczos3Filter, 3.0f);
    std::vector<uchar> rows(20 * 4 * 10, 0);
    // Only 10 of the 20 announced rows arrive, so Finish must throw.
    cut.RowsArrived(rows.data(), 20 * 4, 0, 10);
    EXPECT_THROW(cut.Finish(), RenderError);
}

// The decoder writes straight into the stream's rows, in whatever batches the room allows.
TEST_P(ResampleStreamThreads, RowsWrittenIntoItsRoomGiveTheSameBytes)
{
    std::mt19937 rng(12);
    // Reducing, enlarging, a single row, a single output pixel (it reads only the top rows), and a
    // tall photo reduced far, whose work rows go round a ring many times.
    const std::pair<QSize, QSize> cases[] = {{{1500, 1100}, {301, 551}},
                                             {{9, 70}, {20, 140}},
                                             {{300, 1}, {61, 1}},
                                             {{50, 200}, {1, 1}},
                                             {{120, 6000}, {37, 41}}};
    for (const auto &[size, out] : cases) {
        const QImage src = RandomPicture(size.width(), size.height(), rng);
        ResampleStream stream(size, out, Lanczos3Filter, 3.0f);
        for (int done = 0; done < size.height();) {
            const int wanted = 1 + static_cast<int>(rng() % 50);
            // The stream may offer fewer rows than asked for, but never none and never more.
            const ResampleStream::RowRoom room = stream.RoomFor(done, wanted);
            ASSERT_GE(room.Count, 1);
            ASSERT_LE(room.Count, wanted);
            for (int i = 0; i < room.Count; ++i)
                std::memcpy(room.Bits + i * room.Stride, src.constScanLine(done + i),
                            static_cast<size_t>(size.width()) * 4);
            stream.RowsWritten(done, room.Count);
            done += room.Count;
        }
        EXPECT_EQ(stream.Finish(), Resample(src, out.width(), out.height()));
    }
    ResampleStream stream(QSize(20, 20), QSize(5, 5), Lanczos3Filter, 3.0f);
    // Rows have to start at the top, so asking for room at row 3 before row 0 throws.
    EXPECT_THROW(stream.RoomFor(3, 4), RenderError) << "rows come from the top";
    const ResampleStream::RowRoom room = stream.RoomFor(0, 4);
    // Claiming more rows than the room held throws.
    EXPECT_THROW(stream.RowsWritten(0, room.Count + 40), RenderError) << "more rows than there was room for";
}

// An encoder takes the output rows while the source still arrives: in order, once, all of them.
TEST_P(ResampleStreamThreads, OutputRowsArePassedOnInOrderAsTheyAreMade)
{
    std::mt19937 rng(21);
    for (QSize size : {QSize(2000, 1500), QSize(30, 20)}) {
        const QImage src = RandomPicture(size.width(), size.height(), rng);
        const QSize out(size.width() / 3, size.height() / 3);
        ResampleStream stream(size, out, Lanczos3Filter, 3.0f);
        QImage passed(out, QImage::Format_RGB32);
        int next = 0;
        // Each batch must start where the last one ended, which checks order and that no row
        // repeats.
        stream.OnRowsMade([&](const uchar *bits, qsizetype stride, int firstRow, int count) {
            EXPECT_EQ(firstRow, next);
            for (int i = 0; i < count; ++i)
                std::memcpy(passed.scanLine(firstRow + i), bits + i * stride, static_cast<size_t>(out.width()) * 4);
            next = firstRow + count;
        });
        for (int done = 0; done < size.height();) {
            const ResampleStream::RowRoom room = stream.RoomFor(done, 16);
            for (int i = 0; i < room.Count; ++i)
                std::memcpy(room.Bits + i * room.Stride, src.constScanLine(done + i),
                            static_cast<size_t>(size.width()) * 4);
            stream.RowsWritten(done, room.Count);
            done += room.Count;
        }
        const QImage finished = stream.Finish();
        // Every output row was passed on by the time Finish returns.
        EXPECT_EQ(next, out.height());
        EXPECT_EQ(passed, finished);
        EXPECT_EQ(finished, Resample(src, out.width(), out.height()));
    }

    // A failure of the receiver ends the resampling and comes back from Finish.
    const QImage src = RandomPicture(40, 40, rng);
    ResampleStream failing(src.size(), QSize(10, 10), Lanczos3Filter, 3.0f);
    // The receiver throws on its first batch, and that exception must come back out through the
    // stream.
    failing.OnRowsMade([](const uchar *, qsizetype, int, int) { throw RenderError("full disk"); });
    try {
        for (int done = 0; done < 40;) {
            const ResampleStream::RowRoom room = failing.RoomFor(done, 40);
            for (int i = 0; i < room.Count; ++i)
                std::memcpy(room.Bits + i * room.Stride, src.constScanLine(done + i), 40 * 4);
            failing.RowsWritten(done, room.Count);
            done += room.Count;
        }
        failing.Finish();
        // Reached only when neither writing nor Finish threw.
        ADD_FAILURE() << "finished";
    } catch (const RenderError &e) {
        EXPECT_STREQ(e.what(), "full disk");
    }
}
