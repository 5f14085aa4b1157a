#pragma once

#include "album/document/filestorage.h"
#include "album/document/programvalues.h"
#include "album/document/settingsaccess.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ini {
class IniFile;
}

namespace document {

class PhotoList;

// The album file (.CAT): the photo list with each photo's texts, the album's
// own keys, and every settings key of the templates. WriteAlbumFile and
// ReadAlbumPart are the one writer and reader of the album part; the settings
// keys go through WriteConfigFile and ReadConfigFile.

// The keys of [Directories] and [Preferences].
struct AlbumPart
{
    QString SourceDirectory; // folder of the step-1 tree
    QString AlbumTitle = QStringLiteral("Untitled Album");
    int AlbumIndex = 0;    // item of the template list
    QString AlbumFilename; // text of that item
    QString PhotoTileBgFileName;
    QString IndexPageBgFileName;
};

// What the reader took from an album file.
struct OpenedAlbum
{
    QString Version; // "UNKNOWN" when the file has none
    AlbumPart album;
    QString OutputFolder; // ends in "/"
    std::vector<std::unique_ptr<FileStorage>> photos;
    int missingPhotos = 0;
};

// Every value an album file would store from the live settings, as one text:
// two snapshots differ exactly when a save would write something else.
// Settings that cannot be written (a size that is not a whole number) give
// an empty text.
QString AlbumSettingsSnapshot(const SettingsControls &controls, const SettingsMirrors &mirrors);

// The version every file of this program carries.
QString CatalogVersion();

// Writes the album file at path in one go: the album part, then the settings
// keys, keeping the lines of an existing file that neither touches and
// rewriting [Files] whole. The file is replaced atomically; on any failure
// (a settings value that is not a whole number, a file that cannot be
// written) it keeps its old content and the error is thrown.
void WriteAlbumFile(const QString &path, const PhotoList &photos, const AlbumPart &album,
                    const SettingsControls &controls, const SettingsMirrors &mirrors);

// The album part alone, into an open INI object.
void WriteAlbumPart(ini::IniFile &ini, const PhotoList &photos, const AlbumPart &album,
                    const SettingsControls &controls, const SettingsMirrors &mirrors);

// Reads the album part. sourceDefault and outputDefault stand for a missing
// "Source Directory" and "OutputFolder". A photo is counted as missing when
// no file is at its path.
OpenedAlbum ReadAlbumPart(const ini::IniFile &ini, const QString &sourceDefault, const QString &outputDefault);

// Why the file at path cannot be opened as an album file, or an empty text
// when it can: it is missing, a folder, unreadable, or holds no line an INI
// reader can use (binary data, a file of another kind).
QString AlbumFileUnreadable(const QString &path);

// Whether the reader knows the layout of version: files of other versions
// get their thumbnail grid computed again from the template picture.
bool KnownCatalogVersion(const QString &version);

// True for the versions whose files come from the program's older line.
bool PriorCatalogVersion(const QString &version);

// The box text for a file of a prior version, and for missing photos.
QString PriorVersionMessage(const QString &version);
QString MissingPhotosMessage(int count);

} // namespace document
