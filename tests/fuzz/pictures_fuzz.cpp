// One libFuzzer target per picture reader; PICTURE_READER picks which (see CMakeLists.txt).
// Any outcome but a crash, a sanitizer report, a hang or a picture of the wrong format is fine.
#include "platform/picture/formatreaders.h"
#include "platform/picture/jpegcodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace core;
using namespace picture;

namespace {

QImage readPicture(const QByteArray &bytes)
{
    using namespace picture;
#if PICTURE_READER == 1
    return decodeJpeg(bytes, QStringLiteral("fuzz.jpg"));
#elif PICTURE_READER == 2
    return readPcx(bytes, QStringLiteral("fuzz.pcx"));
#elif PICTURE_READER == 3
    return readPsd(bytes, QStringLiteral("fuzz.psd"));
#elif PICTURE_READER == 4
    return readPsp(bytes, QStringLiteral("fuzz.psp"));
#elif PICTURE_READER == 5
    return readTga(bytes, QStringLiteral("fuzz.tga"));
#else
#error "PICTURE_READER names no reader"
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QImage image = readPicture(bytes);
        if (image.isNull() || image.format() != QImage::Format_RGB32)
            std::abort();
    } catch (const picture::PictureError &) {
    }
    return 0;
}
