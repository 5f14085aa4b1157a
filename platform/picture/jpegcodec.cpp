#include "platform/picture/jpegcodec.h"

#include "platform/fileio/atomicfile.h"
#include "platform/picture/jpegcoefficients.h"
#include "platform/picture/jpegscans.h"
#include "platform/picture/picturelimits.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>

namespace picture {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return. We jump back to
// the guarded step that made the call and throw from ordinary C++ code there; no exception ever
// travels through libjpeg's C frames.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// A progressive file can carry thousands of tiny scans that cost a full pass each; real encoders
// write about ten.
constexpr int MaxProgressiveScans = 500;

[[noreturn]] void jumpBack(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::longjmp(err->jump, 1);
}

extern "C" void onErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    jumpBack(cinfo);
}

// Warnings (extraneous bytes, bad Huffman codes in one block) are what cameras and editors get
// wrong routinely; the picture decodes and is kept. A file that ends early is an error: the
// missing part would otherwise come out grey and be published as if it were the photo.
extern "C" void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        if (cinfo->err->msg_code == JWRN_JPEG_EOF)
            onErrorExit(cinfo);
        cinfo->err->num_warnings++;
    }
}

extern "C" void onProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto *dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > MaxProgressiveScans) {
        auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "Too many progressive scans (more than %d)",
                      MaxProgressiveScans);
        jumpBack(cinfo);
    }
}

void installErrorManager(ErrorManager &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onErrorExit;
    err.pub.emit_message = onMessage;
    err.message[0] = '\0';
}

// Runs one libjpeg step. The step must hold no object with a destructor, since a longjmp leaves it
// without unwinding.
template <typename Step>
bool guarded(ErrorManager &err, Step step)
{
    if (setjmp(err.jump))
        return false;
    step();
    return true;
}

[[noreturn]] void throwJpegError(const ErrorManager &err, const QString &fileName)
{
    throw PictureError(fileName, QString::fromLocal8Bit(err.message));
}

// A file as libjpeg reads it: through a buffer of our own, passing over the spans a decode was
// told it need not read (scans whose detail its scaled picture cannot show).
struct FileSource
{
    jpeg_source_mgr pub; // first: libjpeg hands this back as the source
    int fd = -1;
    std::int64_t position = 0; // of the byte after the buffer's
    bool startOfFile = true;
    std::vector<detail::ByteSpan> spans; // passed over
    std::size_t nextSpan = 0;
    std::int64_t passed = 0; // bytes in spans
    std::vector<JOCTET> buffer = std::vector<JOCTET>(64 * 1024);

    // The offset of the next byte libjpeg reads.
    std::int64_t nextOffset() const { return position - std::int64_t(pub.bytes_in_buffer); }

    // Up to size bytes at offset, without moving what libjpeg reads: the bytes read, 0 at the end of
    // the file, -1 when it cannot be read.
    std::int64_t readAt(std::int64_t offset, unsigned char *to, std::int64_t size) const
    {
        ssize_t got;
        while ((got = ::pread(fd, to, std::size_t(size), off_t(offset))) < 0 && errno == EINTR) {
        }
        return got;
    }

    // From here on, libjpeg reads the file without these spans (in order, all past what it read);
    // false when there are none, or they are not past it.
    bool passOver(std::vector<detail::ByteSpan> later)
    {
        const std::int64_t next = nextOffset();
        if (later.empty() || later.front().from < next)
            return false;
        for (const detail::ByteSpan &span : later)
            passed += span.to - span.from;
        spans = std::move(later);
        nextSpan = 0;
        if (position > spans.front().from) {
            pub.bytes_in_buffer = std::size_t(spans.front().from - next);
            position = spans.front().from;
        }
        return true;
    }
};

FileSource &fileSource(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<FileSource *>(cinfo->src);
}

extern "C" void initFileSource(j_decompress_ptr) {}
extern "C" void termFileSource(j_decompress_ptr) {}

// As libjpeg's own file source: an empty file is an error, and a file that ends early gets an end
// of image after a warning (which this decoder takes as an error).
extern "C" boolean fillFileSource(j_decompress_ptr cinfo)
{
    FileSource &s = fileSource(cinfo);
    while (s.nextSpan < s.spans.size() && s.position >= s.spans[s.nextSpan].from) {
        s.position = std::max(s.position, s.spans[s.nextSpan].to);
        ++s.nextSpan;
    }
    std::int64_t wanted = std::int64_t(s.buffer.size());
    if (s.nextSpan < s.spans.size())
        wanted = std::min(wanted, s.spans[s.nextSpan].from - s.position);
    std::int64_t got = s.readAt(s.position, s.buffer.data(), wanted);
    if (got <= 0) {
        if (s.startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s.buffer[0] = JOCTET(0xFF);
        s.buffer[1] = JOCTET(JPEG_EOI);
        got = 2;
    } else {
        s.position += got;
    }
    s.pub.next_input_byte = s.buffer.data();
    s.pub.bytes_in_buffer = std::size_t(got);
    s.startOfFile = false;
    return TRUE;
}

extern "C" void skipFileSource(j_decompress_ptr cinfo, long count)
{
    FileSource &s = fileSource(cinfo);
    if (count <= 0)
        return;
    while (count > long(s.pub.bytes_in_buffer)) {
        count -= long(s.pub.bytes_in_buffer);
        fillFileSource(cinfo);
    }
    s.pub.next_input_byte += count;
    s.pub.bytes_in_buffer -= std::size_t(count);
}

struct Decompressor
{
    ErrorManager err;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct cinfo;
    std::optional<FileSource> file; // set when the input is a file
    qint64 inputBytes = 0;          // the whole file, or the data in memory
    // The coefficient image of a file of several scans, packed; set once the input is known.
    std::optional<detail::PackedCoefficients> packed;

    Decompressor()
    {
        installErrorManager(err);
        cinfo.err = &err.pub;
        if (!guarded(err, [&] { jpeg_create_decompress(&cinfo); }))
            throwJpegError(err, {});
        progress.progress_monitor = onProgress;
        cinfo.progress = &progress;
    }
    ~Decompressor()
    {
        jpeg_destroy_decompress(&cinfo);
        if (file && file->fd >= 0)
            ::close(file->fd);
    }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

[[noreturn]] void throwDecodeError(const Decompressor &d, const QString &fileName)
{
    if (d.packed && d.packed->overflowed())
        throw PictureError(
            fileName,
            QStringLiteral("The JPEG data is damaged: its scans make more coefficients than its bytes can hold"));
    throwJpegError(d.err, fileName);
}

void openFile(Decompressor &d, const QString &fileName)
{
    FileSource &source = d.file.emplace();
    source.fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0)
        throw PictureError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status;
    if (fstat(source.fd, &status) != 0)
        throw PictureError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    d.inputBytes = qint64(status.st_size);
    source.pub.init_source = initFileSource;
    source.pub.fill_input_buffer = fillFileSource;
    source.pub.skip_input_data = skipFileSource;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termFileSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    d.cinfo.src = &source.pub;
    d.packed.emplace(d.cinfo, d.inputBytes);
}

// The fewest bytes the coded data of the first scan can take, from its header: Huffman coding
// spends at least one bit on the DC coefficient of every block of the scan and, in a sequential
// file, at least one more on the block's end. Arithmetic coding can code a block in a small
// fraction of a bit, so it gives no bound worth checking.
qint64 leastScanBytes(const jpeg_decompress_struct &c)
{
    if (c.arith_code)
        return 0;
    qint64 blocks = 0;
    for (int i = 0; i < c.comps_in_scan; ++i)
        blocks += qint64(c.cur_comp_info[i]->width_in_blocks) * c.cur_comp_info[i]->height_in_blocks;
    return (blocks * (c.progressive_mode ? 1 : 2) + 7) / 8;
}

void openMemory(Decompressor &d, const QByteArray &data, const QString &fileName)
{
    d.inputBytes = data.size();
    // libjpeg refuses empty input as soon as it is handed over, so the handover is guarded too.
    if (!guarded(d.err, [&] {
            jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                         static_cast<unsigned long>(data.size()));
        }))
        throwDecodeError(d, fileName);
    d.packed.emplace(d.cinfo, d.inputBytes);
}

// The EXIF segment is kept for its Orientation tag; libjpeg keeps at most the one marker's bytes.
constexpr int ExifMarker = JPEG_APP0 + 1;

void readHeader(Decompressor &d, const QString &fileName)
{
    if (!guarded(d.err, [&] {
            jpeg_save_markers(&d.cinfo, ExifMarker, 0xFFFF);
            jpeg_read_header(&d.cinfo, TRUE);
        }))
        throwDecodeError(d, fileName);
    const jpeg_decompress_struct &c = d.cinfo;
    if (!pictureSizeAllowed(c.image_width, c.image_height))
        throw PictureError(fileName,
                           QStringLiteral("Picture too large (%1 x %2 pixels)").arg(c.image_width).arg(c.image_height));
    // Decoders fill what a scan leaves out with grey, so the header alone could make them fill a
    // whole picture from a few bytes. The standard has every component start with its DC scan;
    // a file that starts otherwise has lost its picture.
    if (c.progressive_mode && c.Ss != 0)
        throw PictureError(fileName, QStringLiteral("The JPEG data is damaged: it does not begin with a DC scan"));
    if (d.inputBytes < leastScanBytes(c))
        throw PictureError(fileName, tooShortForSize(c.image_width, c.image_height));
}

// The Orientation tag of the first EXIF segment, read by libexif; upright when there is none or it
// cannot be read. An XMP packet shares the marker and is passed over.
Orientation exifOrientation(const jpeg_decompress_struct &c)
{
    static constexpr char Header[] = "Exif\0\0";
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
        if (m->marker != ExifMarker || m->data_length < sizeof Header - 1
            || std::memcmp(m->data, Header, sizeof Header - 1) != 0)
            continue;
        ExifData *exif = exif_data_new();
        if (!exif)
            return {};
        // Read as the file has it: no entries added or corrected, nothing of the maker's read.
        exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_set_option(exif, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
        exif_data_load_data(exif, m->data, m->data_length);
        int value = 0;
        const ExifEntry *entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2)
            value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        exif_data_unref(exif);
        return Orientation::fromExif(value);
    }
    return {};
}

void reportOrientation(const Decompressor &d, Orientation *orientation)
{
    if (orientation)
        *orientation = exifOrientation(d.cinfo);
}

bool isCmyk(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

// The listener of the decodes on this thread.
thread_local ScansRead *tTold = nullptr;

// What the decoder keeps besides rows of pixels when it reads codedBytes of the file, from the
// header just read: see readJpegScanBufferBytes.
qint64 scanBufferBytes(j_decompress_ptr c, qint64 codedBytes)
{
    if (!jpeg_has_multiple_scans(c))
        return 0;
    if (const qint64 packed = detail::PackedCoefficients::mostBytes(*c, codedBytes); packed >= 0)
        return packed;
    qint64 bytes = 0;
    for (int i = 0; i < c->num_components; ++i) {
        const jpeg_component_info &component = c->comp_info[i];
        bytes += qint64(component.width_in_blocks) * component.height_in_blocks * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

void chooseOutput(Decompressor &d, int scaleDenominator, const QString &fileName)
{
    if (scaleDenominator != 1 && scaleDenominator != 2 && scaleDenominator != 4 && scaleDenominator != 8)
        throw PictureError(fileName, QStringLiteral("Unsupported scale 1/%1").arg(scaleDenominator));
    jpeg_decompress_struct &c = d.cinfo;
    if (isCmyk(c.jpeg_color_space))
        c.out_color_space = JCS_CMYK;
    else
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        c.out_color_space = JCS_EXT_BGRX;
#else
        c.out_color_space = JCS_EXT_XRGB;
#endif
    c.scale_num = 1;
    c.scale_denom = unsigned(scaleDenominator);
    qint64 earlySpare = 0;
    if (d.file && scaleDenominator > 1) {
        FileSource &source = *d.file;
        const bool passed = source.passOver(
            detail::scansBelowTheOutput(c, scaleDenominator, source.nextOffset(), d.inputBytes,
                                        [&](std::int64_t offset, unsigned char *to, std::int64_t size) {
                                            return source.readAt(offset, to, size);
                                        }));
        // The coefficients then lack what those scans held, which libjpeg would estimate from the
        // blocks around each one as for an unfinished picture: at several times the work for what
        // the output cannot show. They are taken as they are.
        if (passed) {
            c.do_block_smoothing = FALSE;
            // The coefficients of the scans left are bounded by their bytes alone, so what the
            // decoder was reckoned to keep may shrink now, long before every scan is read.
            const qint64 reckoned = scanBufferBytes(&c, d.inputBytes);
            d.packed->readsAtMost(d.inputBytes - source.passed);
            earlySpare = std::max<qint64>(0, reckoned - scanBufferBytes(&c, d.inputBytes - source.passed));
            if (tTold && earlySpare > 0)
                (*tTold)(fileName, earlySpare);
        }
    }
    if (!guarded(d.err, [&] {
            jpeg_calc_output_dimensions(&c);
            jpeg_start_decompress(&c);
        }))
        throwDecodeError(d, fileName);
    // A file of several scans has been read whole by now.
    if (tTold && d.packed && jpeg_has_multiple_scans(&c)) {
        std::int64_t spare = 0;
        if (!guarded(d.err, [&] { spare = d.packed->settle(); }))
            throwDecodeError(d, fileName);
        if (spare > 0)
            (*tTold)(fileName, earlySpare + spare);
    }
}

// Adobe's encoders store CMYK inverted (0 = full ink) and mark the file with their APP14
// segment; the rest store it plain.
void cmykRowToRgb32(const JSAMPLE *cmyk, uchar *out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, out += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const QRgb rgb = qRgb(int((c * k + 127) / 255), int((m * k + 127) / 255), int((y * k + 127) / 255));
        std::memcpy(out, &rgb, 4);
    }
}

// Rows libjpeg gives per call at most; one batch is handed over at a time.
constexpr int BatchRows = 16;

// Reads count rows (count <= BatchRows) into the scan lines from first on, converting CMYK
// through the one row cmykRow when the file is CMYK.
void readBatch(jpeg_decompress_struct &c, uchar *first, qsizetype stride, int count, JSAMPLE *cmykRow)
{
    JSAMPROW rows[BatchRows];
    int done = 0;
    while (done < count) {
        if (cmykRow) {
            rows[0] = cmykRow;
            if (jpeg_read_scanlines(&c, rows, 1) != 1)
                break;
            cmykRowToRgb32(cmykRow, first + qsizetype(done) * stride, c.output_width, c.saw_Adobe_marker);
            ++done;
            continue;
        }
        for (int i = done; i < count; ++i)
            rows[i - done] = first + qsizetype(i) * stride;
        const JDIMENSION read = jpeg_read_scanlines(&c, rows, JDIMENSION(count - done));
        if (read == 0)
            break;
        done += int(read);
    }
}

int nextBatch(const jpeg_decompress_struct &c)
{
    return int(std::min<JDIMENSION>(BatchRows, c.output_height - c.output_scanline));
}

// The whole picture: rows go straight into its scan lines.
void readPicture(jpeg_decompress_struct &c, QImage &image, JSAMPLE *cmykRow)
{
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    while (c.output_scanline < c.output_height) {
        const JDIMENSION before = c.output_scanline;
        readBatch(c, bits + qsizetype(before) * stride, stride, nextBatch(c), cmykRow);
        if (c.output_scanline == before)
            break; // libjpeg's finish step reports the missing rows
    }
    jpeg_finish_decompress(&c);
}

// Strips: every batch goes where the sink says and is handed over before the next is read.
void readStrips(jpeg_decompress_struct &c, JSAMPLE *cmykRow, JpegRowSink &sink)
{
    while (c.output_scanline < c.output_height) {
        const int first = int(c.output_scanline);
        const int wanted = nextBatch(c);
        const JpegRowSink::Room room = sink.roomFor(first, wanted);
        readBatch(c, room.bits, room.stride, std::clamp(room.count, 1, wanted), cmykRow);
        const int count = int(c.output_scanline) - first;
        if (count == 0)
            break; // libjpeg's finish step reports the missing rows
        sink.filled(first, count);
    }
    jpeg_finish_decompress(&c);
}

// The sink of the callback form: one strip of rows, reused for every batch.
class StripSink final : public JpegRowSink
{
public:
    StripSink(const JpegRows &rows, const JpegStarted &started) : m_rows(rows), m_started(started) {}

    void started(QSize size) override
    {
        // Scan lines 64-byte aligned, so a caller's copies run on whole cache lines.
        m_stride = (qsizetype(size.width()) * 4 + 63) & ~qsizetype(63);
        m_strip.resize(size_t(m_stride) * BatchRows);
        if (m_started)
            m_started(size);
    }
    Room roomFor(int, int count) override { return {m_strip.data(), m_stride, std::min(count, BatchRows)}; }
    void filled(int firstRow, int count) override
    {
        if (m_rows)
            m_rows(m_strip.data(), m_stride, firstRow, count);
    }

private:
    const JpegRows &m_rows;
    const JpegStarted &m_started;
    std::vector<uchar> m_strip;
    qsizetype m_stride = 0;
};

// Starts the decode of a file whose header is read: output format and scale. Returns the size rows
// will have.
QSize startDecode(Decompressor &d, const QString &fileName, int scaleDenominator)
{
    chooseOutput(d, scaleDenominator, fileName);
    return QSize(int(d.cinfo.output_width), int(d.cinfo.output_height));
}

std::vector<JSAMPLE> cmykRowFor(const jpeg_decompress_struct &c)
{
    return std::vector<JSAMPLE>(isCmyk(c.jpeg_color_space) ? size_t(c.output_width) * 4 : 0);
}

JSAMPLE *dataOrNull(std::vector<JSAMPLE> &row)
{
    return row.empty() ? nullptr : row.data();
}

QSize storedSize(const Decompressor &d)
{
    return QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
}

// The whole picture of a file whose header is read.
QImage decodeFromHeader(Decompressor &d, const QString &fileName, int scaleDenominator, Orientation *orientation)
{
    const QSize size = startDecode(d, fileName, scaleDenominator);
    // The saved markers go with the image's memory when the decode finishes.
    reportOrientation(d, orientation);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw PictureError(fileName,
                           QStringLiteral("Not enough memory for %1 x %2 pixels").arg(size.width()).arg(size.height()));
    std::vector<JSAMPLE> cmykRow = cmykRowFor(d.cinfo);
    JSAMPLE *cmyk = dataOrNull(cmykRow);
    if (!guarded(d.err, [&] { readPicture(d.cinfo, image, cmyk); }))
        throwDecodeError(d, fileName);
    return image;
}

QImage decodeOpened(Decompressor &d, const QString &fileName, int scaleDenominator, Orientation *orientation = nullptr)
{
    readHeader(d, fileName);
    return decodeFromHeader(d, fileName, scaleDenominator, orientation);
}

int clampQuality(int quality)
{
    return std::clamp(quality, 0, 100);
}

struct Compressor
{
    ErrorManager err;
    jpeg_compress_struct cinfo;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;

    Compressor()
    {
        installErrorManager(err);
        cinfo.err = &err.pub;
        if (!guarded(err, [&] { jpeg_create_compress(&cinfo); }))
            throwJpegError(err, {});
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;
};

void setupBaseline(jpeg_compress_struct &c, int width, int height, int quality)
{
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 4;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    c.in_color_space = JCS_EXT_BGRX;
#else
    c.in_color_space = JCS_EXT_XRGB;
#endif
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Optimised Huffman tables stay within baseline and make web pictures a few percent smaller.
    c.optimize_coding = TRUE;
}

// Rows go to libjpeg a batch at a time; libjpeg's row type is not const, but compression only reads it.
void writeRows(jpeg_compress_struct &c, const uchar *bits, qsizetype stride, int count)
{
    constexpr int Batch = 16;
    JSAMPROW rows[Batch];
    for (int done = 0; done < count;) {
        const int n = std::min(Batch, count - done);
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<uchar *>(bits + qsizetype(done + i) * stride);
        const JDIMENSION written = jpeg_write_scanlines(&c, rows, JDIMENSION(n));
        if (written == 0)
            break;
        done += int(written);
    }
}

QImage asRgb32(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

ScansReadListener::ScansReadListener(ScansRead told) : m_told(std::move(told)), m_previous(tTold)
{
    tTold = &m_told;
}

ScansReadListener::~ScansReadListener()
{
    tTold = m_previous;
}

QSize readJpegSize(const QString &fileName, Orientation *orientation)
{
    Decompressor d;
    openFile(d, fileName);
    readHeader(d, fileName);
    reportOrientation(d, orientation);
    return QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
}

QSize readJpegSize(const QByteArray &data, const QString &fileName)
{
    Decompressor d;
    openMemory(d, data, fileName);
    readHeader(d, fileName);
    return QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
}

qint64 readJpegScanBufferBytes(const QString &fileName)
{
    Decompressor d;
    openFile(d, fileName);
    readHeader(d, fileName);
    return scanBufferBytes(&d.cinfo, d.inputBytes);
}

QImage readJpeg(const QString &fileName, int scaleDenominator, Orientation *orientation)
{
    Decompressor d;
    openFile(d, fileName);
    return decodeOpened(d, fileName, scaleDenominator, orientation);
}

QImage readJpeg(const QString &fileName, const JpegScaleChooser &chooseDenominator, QSize *stored,
                Orientation *orientation)
{
    Decompressor d;
    openFile(d, fileName);
    readHeader(d, fileName);
    if (stored)
        *stored = storedSize(d);
    const int denominator = chooseDenominator ? chooseDenominator(storedSize(d), exifOrientation(d.cinfo)) : 1;
    return decodeFromHeader(d, fileName, denominator, orientation);
}

QSize readJpegRows(const QString &fileName, JpegRowSink &sink)
{
    Decompressor d;
    openFile(d, fileName);
    readHeader(d, fileName);
    sink.oriented(exifOrientation(d.cinfo));
    const QSize size = startDecode(d, fileName, sink.scaleDenominator(storedSize(d)));
    sink.started(size);
    std::vector<JSAMPLE> cmykRow = cmykRowFor(d.cinfo);
    JSAMPLE *cmyk = dataOrNull(cmykRow);
    if (!guarded(d.err, [&] { readStrips(d.cinfo, cmyk, sink); }))
        throwDecodeError(d, fileName);
    return size;
}

QSize readJpegRows(const QString &fileName, const JpegRows &rows, const JpegStarted &started)
{
    StripSink sink(rows, started);
    return readJpegRows(fileName, sink);
}

QImage decodeJpeg(const QByteArray &data, const QString &fileName, int scaleDenominator)
{
    Decompressor d;
    openMemory(d, data, fileName);
    return decodeOpened(d, fileName, scaleDenominator);
}

QSize jpegScaledSize(QSize imageSize, int scaleDenominator)
{
    const int d = std::max(scaleDenominator, 1);
    return QSize((imageSize.width() + d - 1) / d, (imageSize.height() + d - 1) / d);
}

int jpegScaleDenominatorFor(QSize imageSize, QSize wanted)
{
    for (int d : {8, 4, 2}) {
        const QSize scaled = jpegScaledSize(imageSize, d);
        if (scaled.width() >= wanted.width() && scaled.height() >= wanted.height())
            return d;
    }
    return 1;
}

struct JpegRowEncoder::Private
{
    Compressor comp;
    QString fileName;
    bool broken = false; // libjpeg failed: the compressor is in no state to go on

    template <typename Step>
    void run(Step step)
    {
        if (broken)
            throw PictureError(fileName, QStringLiteral("The picture could not be encoded"));
        if (!guarded(comp.err, step)) {
            broken = true;
            throwJpegError(comp.err, fileName);
        }
    }
    int rowsLeft() const { return int(comp.cinfo.image_height - comp.cinfo.next_scanline); }
};

JpegRowEncoder::JpegRowEncoder(QSize size, int quality, const QString &fileName) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    if (size.isEmpty())
        throw PictureError(fileName, QStringLiteral("No picture to save"));
    jpeg_compress_struct &c = d->comp.cinfo;
    d->run([&] {
        jpeg_mem_dest(&c, &d->comp.buffer, &d->comp.size);
        setupBaseline(c, size.width(), size.height(), clampQuality(quality));
        jpeg_start_compress(&c, TRUE);
    });
}

JpegRowEncoder::~JpegRowEncoder() = default;

void JpegRowEncoder::writeRows(const uchar *bits, qsizetype stride, int count)
{
    if (count > d->rowsLeft())
        throw PictureError(d->fileName, QStringLiteral("More rows than the picture has"));
    d->run([&] { picture::writeRows(d->comp.cinfo, bits, stride, count); });
}

QByteArray JpegRowEncoder::finish()
{
    if (d->rowsLeft() > 0)
        throw PictureError(d->fileName, QStringLiteral("The picture ended before its last row"));
    d->run([&] { jpeg_finish_compress(&d->comp.cinfo); });
    d->broken = true; // finished: nothing more can be written
    return QByteArray(reinterpret_cast<const char *>(d->comp.buffer), qsizetype(d->comp.size));
}

QByteArray encodeJpeg(const QImage &image, int quality, const QString &fileName)
{
    if (image.isNull())
        throw PictureError(fileName, QStringLiteral("No picture to save"));
    const QImage rgb = asRgb32(image);
    JpegRowEncoder encoder(rgb.size(), quality, fileName);
    encoder.writeRows(rgb.constBits(), rgb.bytesPerLine(), rgb.height());
    return encoder.finish();
}

void writeJpegBytes(const QByteArray &bytes, const QString &fileName, fileio::Sync sync)
{
    QString error;
    if (!fileio::replaceFile(fileName, bytes, &error, fileio::LastLink::Follow, sync))
        throw PictureError(fileName, error);
}

void writeJpeg(const QImage &image, const QString &fileName, int quality, fileio::Sync sync)
{
    writeJpegBytes(encodeJpeg(image, quality, fileName), fileName, sync);
}

} // namespace picture
