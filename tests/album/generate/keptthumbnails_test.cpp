#include "album/generate/keptthumbnails.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace generate;

namespace {

QImage noise(int w, int h, quint32 seed)
{
    QImage picture(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, random.generate() | 0xFF000000u);
    return picture;
}

// The pool's threads lay the reductions aside as their photos are made; the page writer takes
// each back once, whole, in any order.
TEST(KeptThumbnails, GivesBackEachPictureOnceFromAnyThread)
{
    KeptThumbnails kept;
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([&kept, t] {
            for (int i = t; i < 40; i += 4)
                kept.keep(i, noise(20 + i, 15 + i % 7, quint32(i)));
        });
    for (std::thread &thread : pool)
        thread.join();
    for (int i = 39; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept.take(i), noise(20 + i, 15 + i % 7, quint32(i)));
        EXPECT_TRUE(kept.take(i).isNull());
    }
    EXPECT_TRUE(kept.take(40).isNull());
    kept.keep(41, QImage());
    EXPECT_TRUE(kept.take(41).isNull());
}

// A thumbnail file made on the pool is laid aside in place of its photo's reduction: each is given
// back once, and only as what it is.
TEST(KeptThumbnails, GivesBackAFileOnlyAsAFile)
{
    KeptThumbnails kept;
    const QByteArray file("\xFF\xD8 a thumbnail file", 20);
    kept.keep(0, noise(30, 20, 1));
    kept.keepFile(1, file);
    kept.keepFile(2, QByteArray());
    EXPECT_TRUE(kept.takeFile(0).isEmpty());
    EXPECT_TRUE(kept.take(1).isNull());
    EXPECT_EQ(kept.takeFile(1), file);
    EXPECT_TRUE(kept.takeFile(1).isEmpty());
    EXPECT_TRUE(kept.takeFile(2).isEmpty());
    EXPECT_EQ(kept.take(0), noise(30, 20, 1));
}

} // namespace
