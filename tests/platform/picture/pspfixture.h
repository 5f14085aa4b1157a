#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Paint Shop Pro files built by hand from the published block layout (no tool at hand writes
// them), each with the picture it must read as.
struct PspFixture
{
    QString name;
    QByteArray bytes;
    QImage expected;
};

// Version 5 blocks (Paint Shop Pro 7), 24 bits, LZ77: a full background, a smaller layer with a
// transparency mask and opacity, and a hidden layer that must not show.
PspFixture makeLayeredPsp();
// Version 3 (Paint Shop Pro 5) with its two-length block headers, 24 bits, RLE.
PspFixture makeVersion5RlePsp();
// 8 bits with a colour palette, uncompressed, rows padded to four bytes.
PspFixture makePalettePsp();
// A composite image bank whose full composite is stored as channels (RLE), which wins over the layers.
PspFixture makeChannelCompositePsp();
// A composite image bank with a JPEG thumbnail and a full JPEG composite, which wins over the layers.
PspFixture makeJpegCompositePsp();
// The same with a full composite whose JPEG data is empty (length 0); reading it must fail cleanly.
PspFixture makeEmptyJpegCompositePsp();
// Uncompressed 24 bits: a visible layer whose channels hold no bytes at all; reading it must fail cleanly.
PspFixture makeEmptyChannelPsp();
