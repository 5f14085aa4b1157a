// Album files from anywhere: the whole input is an album file. Opening it (the album part, then
// the full settings read) takes any bytes without a crash or a runaway in time or memory; every
// number the preferences rule is held to its rule; and the photo list and album part read come
// back the same after they are written into a new album file and read again.
#include "settingsfuzz.h"

#include "album/document/albumfile.h"
#include "album/document/photolist.h"
#include "platform/ini/inifile.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace document;
using namespace fuzzsettings;
using namespace ini;

namespace {

// A line break read inside a value (a lone CR) is stored as a blank.
QString stored(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QStringList stored(QStringList lines)
{
    for (QString &line : lines)
        line = stored(line);
    return lines;
}

void expectSame(const OpenedAlbum &read, const OpenedAlbum &again)
{
    if (again.photos.size() != read.photos.size() || again.album.AlbumTitle != stored(read.album.AlbumTitle)
        || again.album.AlbumFilename != stored(read.album.AlbumFilename)
        || again.album.PhotoTileBgFileName != stored(read.album.PhotoTileBgFileName)
        || again.album.IndexPageBgFileName != stored(read.album.IndexPageBgFileName)
        || again.album.SourceDirectory != stored(read.album.SourceDirectory))
        std::abort();
    for (size_t i = 0; i < read.photos.size(); ++i) {
        const FileStorage &a = *read.photos[i];
        const FileStorage &b = *again.photos[i];
        if (b.SourcePath != stored(QFileInfo(a.SourcePath).absoluteFilePath()) || b.Caption != stored(a.Caption)
            || b.WebTitle != stored(a.WebTitle) || b.AudioFile != stored(a.AudioFile) || b.Rotation != a.Rotation
            || b.Description != stored(a.Description))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFile("album.CAT");
    if (!writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    OpenedAlbum opened;
    {
        const IniFile ini(path);
        opened = ReadAlbumPart(ini, QStringLiteral("/photos"), QStringLiteral("/out/"));
    }
    // Each photo takes a line of the file.
    if (opened.photos.size() > size)
        std::abort();

    Controls controls;
    ProgramValues values;
    if (!readHeld(path, true, controls, values))
        return 0;

    PhotoList photos;
    for (const auto &photo : opened.photos) {
        std::unique_ptr<FileStorage> copy = PhotoList::makeRecord(photo->SourcePath);
        copy->Caption = photo->Caption;
        copy->WebTitle = photo->WebTitle;
        copy->AudioFile = photo->AudioFile;
        copy->Rotation = photo->Rotation;
        copy->Description = photo->Description;
        photos.append(QFileInfo(photo->SourcePath).fileName(), std::move(copy));
    }
    const QString again = scratchFile("again.CAT");
    QFile::remove(again);
    WriteAlbumFile(again, photos, opened.album, controls, values.mirrors);
    const IniFile ini(again);
    expectSame(opened, ReadAlbumPart(ini, QStringLiteral("/photos"), QStringLiteral("/out/")));
    return 0;
}
