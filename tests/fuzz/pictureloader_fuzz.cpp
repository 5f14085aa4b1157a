// The picture loader as the photo list uses it: the first byte picks the file's extension,
// the rest is the file. Qt's own readers come in here too, behind our size limits.
#include "platform/picture/pictureloader.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace core;
using namespace picture;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList extensions = {"jpg", "bmp", "png", "gif", "tif", "tga", "pcx", "psd", "psp"};
    // Removed with what it holds when the run ends.
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pictureloader-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    if (size < 1)
        return 0;
    const QString file = folder.filePath(QStringLiteral("input.") + extensions[data[0] % extensions.size()]);
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    try {
        const QImage image = picture::LoadPicture(file);
        if (image.isNull() || image.format() != QImage::Format_RGB32)
            std::abort();
        // Shown small, a JPEG is decoded scaled down, which may pass over some of its scans. (Any
        // other picture is loaded whole again, which would only double the memory of this run.)
        if (file.endsWith(QLatin1String(".jpg")) && picture::LoadPictureForSize(file, QSize(24, 16)).isNull())
            std::abort();
    } catch (const picture::PictureError &) {
    }
    return 0;
}
