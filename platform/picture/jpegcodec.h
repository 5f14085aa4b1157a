#pragma once

#include "platform/fileio/atomicfile.h"
#include "platform/picture/orientation.h"
#include "platform/picture/pictureerror.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// JPEG files over libjpeg-turbo. Pictures come out and go in as QImage::Format_RGB32
// (bytes blue, green, red, 0xFF). Every libjpeg failure is thrown as PictureError.
namespace picture {

// Width and height from the frame header, as stored; no pixel is decoded. Every reader here
// refuses, before anything is allocated, a header whose picture the file is too short to hold.
// orientation, when given, gets the turn the file's EXIF Orientation tag asks for (upright
// without one); every decode below reports it the same way and gives the rows as stored.
QSize readJpegSize(const QString &fileName, Orientation *orientation = nullptr);
QSize readJpegSize(const QByteArray &data, const QString &fileName);
// What decoding the file holds besides rows of pixels, in bytes, from its headers: the
// coefficient image of a file of several scans (a progressive one), which the decoder keeps until
// the last scan; 0 for a single-scan file, which decodes strip by strip. The image is kept packed
// where the file's size bounds it below libjpeg's own (128 bytes a block), and this is that bound.
qint64 readJpegScanBufferBytes(const QString &fileName);

// While one lives, every decode of a file of several scans on this thread tells it the file's name
// and how many of the bytes readJpegScanBufferBytes reckoned with for its decoder it will not take
// after all: a caller that set memory aside by that reckoning may give the rest back. Told when the
// decode starts if it passes over scans (what is left of the file bounds a smaller image), and
// again, counting both, once all the scans are read (the image is whole from then on). Not told for
// a file whose image is libjpeg's own and that passes over nothing.
using ScansRead = std::function<void(const QString &fileName, qint64 spareBytes)>;
class ScansReadListener
{
public:
    explicit ScansReadListener(ScansRead told);
    ~ScansReadListener();
    ScansReadListener(const ScansReadListener &) = delete;
    ScansReadListener &operator=(const ScansReadListener &) = delete;

private:
    ScansRead m_told;
    ScansRead *m_previous;
};

// Decodes the whole file. scaleDenominator 2, 4 or 8 decodes straight to 1/2, 1/4 or 1/8 of the
// size (DCT scaling, each side rounded up), far faster than a full decode followed by a shrink.
// Grayscale, RGB, YCbCr, CMYK and YCCK files are all returned as RGB32.
QImage readJpeg(const QString &fileName, int scaleDenominator = 1, Orientation *orientation = nullptr);
// Decodes batch by batch into one reused buffer of a few rows and hands each batch over; no
// full picture is kept, so a caller that needs every row once (a resampler) saves the memory and
// page faults of a whole frame. rows gets scan lines [firstRow, firstRow + count) exactly as
// readJpeg gives them and must be done with the bytes before it returns. started, when set, is
// told the size once, before the first rows. Same errors as readJpeg; an exception thrown by
// either callback ends the decode. Returns the picture's size.
using JpegRows = std::function<void(const uchar *bits, qsizetype stride, int firstRow, int count)>;
using JpegStarted = std::function<void(QSize size)>;
QSize readJpegRows(const QString &fileName, const JpegRows &rows, const JpegStarted &started = {});

// Where a strip decode puts its rows, for a caller that would otherwise copy every batch into
// buffers of its own: the decoder asks for room, decodes into it and says what it filled.
class JpegRowSink
{
public:
    struct Room
    {
        uchar *bits;      // scan line of the first row; each holds width * 4 bytes
        qsizetype stride; // bytes from one scan line to the next
        int count;        // rows there is room for, 1 .. the count asked for
    };
    virtual ~JpegRowSink() = default;
    // Once, before started: the file's orientation (its rows still come as stored).
    virtual void oriented(Orientation) {}
    // Once, after oriented and before started: the picture's size as stored in the file. The answer
    // (1, 2, 4 or 8) is the denominator of the DCT scaling to decode at; started then gets the
    // scaled size (jpegScaledSize), and the rows come at that size.
    virtual int scaleDenominator(QSize) { return 1; }
    // Once, with the size the rows have, before any row.
    virtual void started(QSize size) = 0;
    // Room for rows from firstRow on, at most count of them.
    virtual Room roomFor(int firstRow, int count) = 0;
    // Rows [firstRow, firstRow + count) of the last room are decoded, as readJpeg gives them.
    virtual void filled(int firstRow, int count) = 0;
};
// readJpegRows into the sink's own rows; rows come in order from the top, as stored, and the sink
// hears the file's orientation and chooses the scale before they start.
QSize readJpegRows(const QString &fileName, JpegRowSink &sink);

// The same from bytes in memory; fileName only names the picture in error messages.
QImage decodeJpeg(const QByteArray &data, const QString &fileName = {}, int scaleDenominator = 1);

// The largest denominator (8, 4, 2, else 1) whose scaled decode of imageSize is still at least
// wanted in both directions: decode with it, then resample down to the exact size.
int jpegScaleDenominatorFor(QSize imageSize, QSize wanted);
// readJpeg at the scale chooseDenominator gives from the size as stored and the file's orientation
// (as JpegRowSink::scaleDenominator), from one reading of the file. storedSize, when given, gets
// that size; orientation as for readJpeg.
using JpegScaleChooser = std::function<int(QSize storedSize, Orientation orientation)>;
QImage readJpeg(const QString &fileName, const JpegScaleChooser &chooseDenominator, QSize *storedSize,
                Orientation *orientation = nullptr);
// The size readJpeg gives for imageSize at scaleDenominator.
QSize jpegScaledSize(QSize imageSize, int scaleDenominator);

// Baseline (sequential, not progressive) colour JPEG, 4:2:0, at quality 0..100 (clamped).
// Any format converts to RGB32 first; an alpha channel is ignored.
QByteArray encodeJpeg(const QImage &image, int quality, const QString &fileName = {});
// encodeJpeg for a picture that is made row by row from the top: rows given while the rest are
// still being made are colour-converted and transformed at once, so little is left to do when
// the last row comes. Gives encodeJpeg's bytes. An encoder that failed (PictureError) refuses
// any further call.
class JpegRowEncoder
{
public:
    JpegRowEncoder(QSize size, int quality, const QString &fileName = {});
    ~JpegRowEncoder();
    JpegRowEncoder(const JpegRowEncoder &) = delete;
    JpegRowEncoder &operator=(const JpegRowEncoder &) = delete;

    // The next count rows of Format_RGB32 pixels (the fourth byte is ignored).
    void writeRows(const uchar *bits, qsizetype stride, int count);
    // Every row has been written: the file's bytes.
    QByteArray finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Bytes of encodeJpeg or JpegRowEncoder written as writeJpeg writes them.
void writeJpegBytes(const QByteArray &bytes, const QString &fileName, fileio::Sync sync = fileio::Sync::EachFile);
// encodeJpeg written atomically: the bytes go to a temporary file in the same folder that is
// synced (unless sync defers it) and renamed over fileName, so a failed write leaves any old file
// whole.
void writeJpeg(const QImage &image, const QString &fileName, int quality, fileio::Sync sync = fileio::Sync::EachFile);

} // namespace picture
