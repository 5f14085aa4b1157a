/*
 * Builds output file names from photo paths with plain string work: the file-name part after the
 * last "/", the last dot, and ASCII-only lower-casing. Thumbnail and page names both split the
 * name into up to three extension letters and a base. They then put the letters in front of the
 * base, so "a.jpg" and "a.png" get different outputs.
 */
#include "album/document/naming.h"

namespace document {

namespace {

// Extension letters and base of a file name: up to three characters after the
// last ".", lower-cased, and the text before it. No ".": empty letters, whole
// name as base.
void splitName(const QString &name, QString &ext, QString &base)
{
    const int d = LastDotPos(name);
    if (d == -1) {
        ext.clear();
        base = name;
        return;
    }
    // d is 1-based, so as a 0-based index it points just past the dot: for "Beach.JPEG" d is 6,
    // ext becomes "jpe" and base becomes "Beach".
    ext = AsciiLower(name.mid(d, 3));
    base = name.left(d - 1);
}

} // namespace

QString withSlash(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString AsciiLower(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

int LastDotPos(const QString &text)
{
    const int i = int(text.lastIndexOf(QLatin1Char('.')));
    return i < 0 ? -1 : i + 1;
}

QString FileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString WebFileName(const QString &s, NamingOptions options)
{
    QString out = s;
    if (options.underscore) {
        // Replacement starts at the last "/" (or at 0), so folder names keep their blanks and "&".
        const qsizetype p = qMax<qsizetype>(0, out.lastIndexOf(QLatin1Char('/')));
        for (qsizetype i = p; i < out.size(); ++i) {
            if (out[i] == QLatin1Char(' ') || out[i] == QLatin1Char('&'))
                out[i] = QLatin1Char('_');
        }
    }
    if (options.lowercase)
        out = AsciiLower(out);
    return out;
}

bool IsJpegName(const QString &path)
{
    return AsciiLower(path).contains(QLatin1String(".jp"));
}

bool IsWebPictureName(const QString &path)
{
    const QString lower = AsciiLower(path);
    return lower.contains(QLatin1String(".jp")) || lower.contains(QLatin1String(".png"))
           || lower.contains(QLatin1String(".gif"));
}

QString WebImageName(const QString &s)
{
    if (IsWebPictureName(s))
        return s;
    const qsizetype nameStart = s.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    // Here the last dot lies in a folder name or is absent: "a.b/photo" becomes "a.b/photo.jpg",
    // while below "pic.bmp" becomes "pic.jpg".
    if (dot < nameStart)
        return s + QLatin1String(".jpg");
    return s.left(dot) + QLatin1String(".jpg");
}

QString ThumbnailFileName(const QString &path, const QString &outputFolder, NamingOptions options)
{
    QString ext, base;
    splitName(FileNamePart(path), ext, base);
    return withSlash(outputFolder) + QLatin1String("thumb_") + ext + QLatin1Char('_') + WebFileName(base, options)
           + QLatin1String(".jpg");
}

QString PhotoPageFileName(const QString &path, const QString &outputFolder)
{
    QString ext, base;
    splitName(FileNamePart(path), ext, base);
    // The base keeps its case and blanks here, unlike in the thumbnail name.
    return withSlash(outputFolder) + ext + QLatin1Char('_') + base + QLatin1String(".htm");
}

} // namespace document
