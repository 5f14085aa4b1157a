/*
 * Writes and reads an album file's own part: the source folder, the numbered photo records of
 * [Files], the [Preferences] keys and the album-only settings keys. It also gives helpers that
 * judge or describe an opened file. Long values go through writeWhole and readWhole, which spread
 * one value over a key and its numbered continuations so that each written line fits
 * IniFile::MaxLength. WriteAlbumFile records the settings writes into a RecordedWrites object
 * first, then writes the album part into an IniFile, replays the recorded writes after it, and
 * only then calls UpdateFile. ReadAlbumPart walks the numbered photo keys from 1 until the first
 * empty source path.
 */
#include "album/document/albumfile.h"

#include "album/document/configfile.h"
#include "album/document/photolist.h"
#include "album/document/settingskeys.h"
#include "platform/ini/inifile.h"
#include "platform/ini/initext.h"

#include <QFile>
#include <QFileInfo>

using namespace ini;

namespace document {

namespace {

const QString Files = QStringLiteral("Files");
const QString Preferences = QStringLiteral("Preferences");
// Written in place of an empty description line, because readDescription stops at the first empty
// value; reading turns the mark into a single blank, not back into an empty text.
const QString EmptyLineMark = QStringLiteral("<!>");

// The album-only keys, in the order the album file writer gives them; the
// settings table holds their stored form.
const char *const AlbumOnlyKeys[] = {
    "PassiveMode",
    "UploadDirectory",
    "Resample",
    "OutputFolder",
    "AlbumShortName",
    "SneakPeek",
    "CDROM",
    "DeleteFolder",
    "Substitutions",
    "LowercaseFiles",
    "HomeButtonEnable",
    "HomeButtonFrame",
    "DisplaySlideShow",
    "FadeIn",
    "HTMLLink",
    "HTMLLinkDesc",
    "HTMLLink2",
    "HTMLLinkDesc2",
    "NewWindow1",
    "NewWindow2",
    "Watermark Type",
    "Watermark Orientation",
    "Watermark Text",
    "Watermark Image",
};

QString numbered(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

// Key of line k of photo n's description, both counted from 1: descriptionKey(2, 3) gives
// "Descr_2_Line_3".
QString descriptionKey(int n, int k)
{
    return QStringLiteral("Descr_%1_Line_%2").arg(n).arg(k);
}

// A value whose line would pass the 255-byte limit is kept whole: the key
// holds as much as fits, which is all an older reader sees, and the rest
// follows in key + "_More_1", "_More_2", ... which only this reader joins.
QString continuationKey(const QString &key, int j)
{
    return key + QStringLiteral("_More_") + QString::number(j);
}

// Always writes at least the first key, so an empty value still replaces an older text under key;
// then it deletes the surplus continuations, so a value that shrank from three parts to one leaves
// no stale _More_2.
void writeWhole(IniFile &ini, const QString &section, const QString &key, const QString &value)
{
    QString rest = value;
    int j = 0;
    do {
        const QString name = j == 0 ? key : continuationKey(key, j);
        // Bytes left for the value after the key name and one byte more; a 20-byte name leaves
        // MaxLength minus 21. Continuation names are longer, so each later part gets a little less
        // room.
        const qsizetype room = IniFile::MaxLength - utf8Length(name) - 1;
        // cutToUtf8Bytes takes the leading part of rest that fits room bytes of UTF-8.
        QString part = cutToUtf8Bytes(rest, room);
        if (part.isEmpty() && !rest.isEmpty())
            part = rest.left(1); // cannot happen with our key lengths; never loop forever
        ini.WriteString(section, name, part);
        // rest drops the characters just written, so the next pass writes the following
        // continuation and the loop ends once all of value is out.
        rest = rest.mid(part.size());
        ++j;
    } while (!rest.isEmpty());
    // Continuations of a longer value written before.
    for (; ini.ValueExists(section, continuationKey(key, j)); ++j)
        ini.DeleteKey(section, continuationKey(key, j));
}

// The default applies only to the first key; continuations are appended in order from _More_1 and
// stop at the first number that is absent, so a gap hides every part after it.
QString readWhole(const IniFile &ini, const QString &section, const QString &key, const QString &defaultValue)
{
    QString value = ini.ReadString(section, key, defaultValue);
    for (int j = 1; ini.ValueExists(section, continuationKey(key, j)); ++j)
        value += ini.ReadString(section, continuationKey(key, j), QString());
    return value;
}

// An empty text writes no key. That is enough because writePhotos erases [Files] first, and
// readWhole gives an empty text for an absent key.
void writeOptional(IniFile &ini, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        writeWhole(ini, Files, key, value);
}

void writePhotos(IniFile &ini, const PhotoList &photos)
{
    // Erasing first removes the keys of photos dropped since the last save; with five photos left,
    // an old Caption_7 would otherwise stay in the file.
    ini.EraseSection(Files);
    for (int i = 0; i < photos.count(); ++i) {
        const FileStorage &photo = *photos.record(i);
        const int n = i + 1;
        // Stored as an absolute path, so a relative SourcePath is resolved against the current
        // directory at save time.
        writeWhole(ini, Files, numbered("Source_File_", n), QFileInfo(photo.SourcePath).absoluteFilePath());
        writeOptional(ini, numbered("Caption_", n), photo.Caption);
        writeOptional(ini, numbered("WebTitle_", n), photo.WebTitle);
        writeOptional(ini, numbered("AudioFile_", n), photo.AudioFile);
        ini.WriteInteger(Files, numbered("Rotation_", n), photo.Rotation);
        for (int k = 0; k < photo.Description.size(); ++k) {
            const QString &line = photo.Description.at(k);
            // An empty line would end the reader's walk and lose it and every later line, so it is
            // written as the mark instead; a description of "a", "", "b" is stored as "a", "<!>",
            // "b".
            writeWhole(ini, Files, descriptionKey(n, k + 1), line.isEmpty() ? EmptyLineMark : line);
        }
    }
    // The empty Source_File_ key after the last photo marks the end for the reader: with three
    // photos, Source_File_4 is written empty.
    ini.WriteString(Files, numbered("Source_File_", photos.count() + 1), QString());
}

// Reads lines from 1 until the first empty one, so a photo with no Descr keys gets an empty list.
QStringList readDescription(const IniFile &ini, int n)
{
    QStringList lines;
    for (int k = 1;; ++k) {
        const QString line = readWhole(ini, Files, descriptionKey(n, k), QString());
        if (line.isEmpty())
            break;
        lines << (line == EmptyLineMark ? QStringLiteral(" ") : line);
    }
    return lines;
}

// The settings keys as the settings writer gives them, to be written after
// the album part.
class RecordedWrites : public SettingsFile
{
public:
    // Reads answer the default, so the settings writer sees no stored values; only the writes
    // matter here.
    QString readString(const QString &, const QString &, const QString &defaultValue) override { return defaultValue; }
    int readInteger(const QString &, const QString &, int defaultValue) override { return defaultValue; }
    // Each write is kept in call order with its section, key and value, for AlbumSettingsSnapshot
    // to print or WriteAlbumFile to replay.
    void writeString(const QString &section, const QString &key, const QString &value) override
    {
        writes.push_back({section, key, value});
    }

    struct Write
    {
        QString section, key, value;
    };
    std::vector<Write> writes;
};

} // namespace

// Runs the settings writer into a recorder and prints each recorded write as "section|key=value",
// then each album-only key as "key=value", one per line. A write of section S, key K, value V adds
// "S|K=V\n". A writer that throws gives an empty text.
QString AlbumSettingsSnapshot(const SettingsControls &controls, const ProgramValues &values)
{
    RecordedWrites settings;
    try {
        WriteConfigFile(settings, controls, values);
    } catch (const std::exception &) {
        return {};
    }
    QString snapshot;
    for (const auto &[section, key, value] : settings.writes)
        snapshot += section + u'|' + key + u'=' + value + u'\n';
    // The album-only keys follow without their section, in the order of AlbumOnlyKeys, each with
    // the same text WriteAlbumPart would store.
    for (const char *key : AlbumOnlyKeys) {
        const SettingKey *row = findSettingKey(QLatin1String(key));
        snapshot += QLatin1String(key) + u'=' + SettingValueText(*row, controls, values) + u'\n';
    }
    return snapshot;
}

QString CatalogVersion()
{
    // This text is also in KnownCatalogVersion's list.
    return QStringLiteral("3.03");
}

// Writes [Directories], then [Files] in full, then [Preferences], then each album-only key under
// the section and key its settings-table row names. The album-only keys are written with one
// WriteString, not split into continuations.
void WriteAlbumPart(IniFile &ini, const PhotoList &photos, const AlbumPart &album, const SettingsControls &controls,
                    const ProgramValues &values)
{
    writeWhole(ini, QStringLiteral("Directories"), QStringLiteral("Source Directory"), album.SourceDirectory);
    writePhotos(ini, photos);
    writeWhole(ini, Preferences, QStringLiteral("Album Title"), album.AlbumTitle);
    ini.WriteInteger(Preferences, QStringLiteral("Album Index"), album.AlbumIndex);
    writeWhole(ini, Preferences, QStringLiteral("Album Filename"), album.AlbumFilename);
    writeWhole(ini, Preferences, QStringLiteral("Background Image"), album.PhotoTileBgFileName);
    writeWhole(ini, Preferences, QStringLiteral("Thumbnail Background Image"), album.IndexPageBgFileName);
    for (const char *key : AlbumOnlyKeys) {
        const SettingKey *row = findSettingKey(QLatin1String(key));
        Q_ASSERT(row);
        ini.WriteString(QLatin1String(row->section), QLatin1String(row->key), SettingValueText(*row, controls, values));
    }
}

void WriteAlbumFile(const QString &path, const PhotoList &photos, const AlbumPart &album,
                    const SettingsControls &controls, const ProgramValues &values)
{
    // Refuses a path longer than 255 UTF-8 bytes before any settings are taken or any file is
    // opened.
    CheckSettingsPath(path);
    // The settings are taken first: a value that stops the write (a size that
    // is not a whole number) leaves the file as it was.
    RecordedWrites settings;
    WriteConfigFile(settings, controls, values);
    // The writes below go into ini, and the file only changes at UpdateFile, so the album part and
    // the settings keys reach it together.
    IniFile ini(path);
    WriteAlbumPart(ini, photos, album, controls, values);
    // The settings keys are replayed after the album part, in the order the settings writer gave
    // them.
    for (const auto &[section, key, value] : settings.writes)
        ini.WriteString(section, key, value);
    ini.UpdateFile();
}

OpenedAlbum ReadAlbumPart(const IniFile &ini, const QString &sourceDefault, const QString &outputDefault)
{
    OpenedAlbum opened;
    // Version is "UNKNOWN" when [Program] has no Version key.
    opened.Version = ini.ReadString(QStringLiteral("Program"), QStringLiteral("Version"), QStringLiteral("UNKNOWN"));
    opened.album.SourceDirectory = readWhole(ini, QStringLiteral("Directories"), QStringLiteral("Source Directory"),
                                             sourceDefault);
    opened.OutputFolder = ini.ReadString(QStringLiteral("Generate Options"), QStringLiteral("OutputFolder"),
                                         outputDefault);
    // Ensures the trailing slash that OpenedAlbum promises: "D:/Out" becomes "D:/Out/", while
    // "D:/Out/" is kept as it is.
    if (!opened.OutputFolder.endsWith(QLatin1Char('/')))
        opened.OutputFolder += QLatin1Char('/');

    // Photos are read from number 1 until the first empty or absent source path, so a gap in the
    // numbering ends the list there.
    for (int n = 1;; ++n) {
        const QString source = readWhole(ini, Files, numbered("Source_File_", n), QString());
        if (source.isEmpty())
            break;
        std::unique_ptr<FileStorage> photo = PhotoList::makeRecord(source);
        // A photo whose file is gone is still kept in the list; it only raises missingPhotos, so
        // the caller can report the count.
        if (!QFileInfo(source).isFile())
            ++opened.missingPhotos;
        photo->Caption = readWhole(ini, Files, numbered("Caption_", n), QString());
        photo->WebTitle = readWhole(ini, Files, numbered("WebTitle_", n), QString());
        photo->Rotation = ini.ReadInteger(Files, numbered("Rotation_", n), 0);
        photo->AudioFile = readWhole(ini, Files, numbered("AudioFile_", n), QString());
        // Every text key is read through readWhole, so values split by writeWhole come back whole;
        // Rotation defaults to 0.
        photo->Description = readDescription(ini, n);
        opened.photos.push_back(std::move(photo));
    }

    // The defaults match those of AlbumPart, so a file without [Preferences] opens like a new
    // album.
    opened.album.AlbumTitle = readWhole(ini, Preferences, QStringLiteral("Album Title"),
                                        QStringLiteral("Untitled Album"));
    opened.album.AlbumFilename = readWhole(ini, Preferences, QStringLiteral("Album Filename"), QString());
    opened.album.AlbumIndex = ini.ReadInteger(Preferences, QStringLiteral("Album Index"), 0);
    opened.album.PhotoTileBgFileName = readWhole(ini, Preferences, QStringLiteral("Background Image"), QString());
    opened.album.IndexPageBgFileName = readWhole(ini, Preferences, QStringLiteral("Thumbnail Background Image"),
                                                 QString());
    return opened;
}

// The checks run in order (existence, folder, opening for reading, parsing) and the first one that
// fails gives the reason.
QString AlbumFileUnreadable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    try {
        const IniFile ini(path);
        // One known section is enough to accept the file; a parseable text of another kind has
        // none of the four and gets the last message.
        for (const char *section : {"Directories", "Files", "Preferences", "Program"}) {
            if (ini.SectionExists(QLatin1String(section)))
                return {};
        }
    } catch (const std::exception &) {
        // An exception from parsing becomes this reason and is not passed on.
        return QStringLiteral("it cannot be read");
    }
    return QStringLiteral("it is not a photo album file");
}

bool KnownCatalogVersion(const QString &version)
{
    static const QStringList known = {
        QStringLiteral("3.10"), QStringLiteral("3.05"), QStringLiteral("3.04"), QStringLiteral("3.03"),
        QStringLiteral("3.02"), QStringLiteral("3.01"), QStringLiteral("3.00"), QStringLiteral("2.82"),
        QStringLiteral("2.81"), QStringLiteral("2.80"), QStringLiteral("2.78"), QStringLiteral("2.77"),
        QStringLiteral("2.76"), QStringLiteral("2.75"), QStringLiteral("2.71"), QStringLiteral("2.70"),
    };
    // Exact text match: "3.03" is known, but "3.1" and "3.03 " are not.
    return known.contains(version);
}

bool PriorCatalogVersion(const QString &version)
{
    // Only the first character is tested: "2.80" and "2" are prior, while "3.03" and "UNKNOWN" are
    // not.
    return version.startsWith(QLatin1Char('2'));
}

QString PriorVersionMessage(const QString &version)
{
    return QStringLiteral("You are loading a photo album from a prior version.\r\n"
                          "Some features in version ")
           + version
           + QStringLiteral(" are not transferable to this newer version.\r\n"
                            "This mainly includes the various generated album directories.\r\n"
                            "Be assured your photos, descriptions and most options will be transferred.");
}

QString MissingPhotosMessage(int count)
{
    return QStringLiteral("ERROR: Some photos in the photo album can not be found.\r\n"
                          "If these files are located on removable media such as CDROM\n\r"
                          "then please insert this media and reload the album.\r\n\r\n"
                          "If these files were renamed then they should be removed and added back to the photo "
                          "album.\r\n\r\n"
                          "Files missing : ")
           + QString::number(count);
}

} // namespace document
