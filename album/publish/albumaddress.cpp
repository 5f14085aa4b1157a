/*
 * Builds the strings that locate a published album from the remote-path helpers: the upload
 * location text, a page's web path under its folder, and the full address. AlbumAddress combines
 * the others. WithWebScheme and IsWebAddress share one compiled scheme pattern.
 */
#include "album/publish/albumaddress.h"

#include "album/publish/remotepath.h"

#include <QRegularExpression>

using namespace document;

namespace publish {

QString UploadLocation(const QString &ftpHost, const QString &ftpHomeDirectory, const QString &separator,
                       const QString &uploadFolder)
{
    return JoinRemotePath(ftpHost, JoinRemoteDir(ftpHomeDirectory, QStringLiteral("/")) + separator + uploadFolder);
}

QString AlbumWebPath(const QString &pageFile, const QString &folder, NamingOptions naming)
{
    QString p;
    if (!folder.isEmpty()) {
        // Example: folder "pics\" becomes "/pics\", and its trailing "\" is then turned into "/",
        // giving "/pics/". An empty folder leaves the path as the bare file name, with no leading
        // "/".
        p = folder.startsWith(QLatin1Char('/')) || folder.startsWith(QLatin1Char('\\')) ? folder
                                                                                        : QLatin1Char('/') + folder;
        if (p.endsWith(QLatin1Char('\\')))
            p.back() = QLatin1Char('/');
        else if (!p.endsWith(QLatin1Char('/')))
            p += QLatin1Char('/');
    }
    const QString name = FileNamePart(pageFile);
    p += naming.lowercase ? AsciiLower(name) : name;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (naming.underscore) {
        p.replace(QLatin1Char(' '), QLatin1Char('_'));
        p.replace(QLatin1Char('&'), QLatin1Char('_'));
    }
    return p;
}

namespace {

const QRegularExpression &schemeAtStart()
{
    // Static, so the pattern is compiled once. A scheme is a letter followed by letters, digits,
    // "+", "." or "-", then "://".
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    return scheme;
}

} // namespace

QString WithWebScheme(const QString &address)
{
    return schemeAtStart().match(address).hasMatch() ? address : QStringLiteral("http://") + address;
}

bool IsWebAddress(const QString &address)
{
    // An address without a scheme captures an empty text, which matches neither name, so the
    // result is false.
    const QString scheme = schemeAtStart().match(address).captured(1).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString AlbumAddress(const QString &webAddress, const QString &httpHomeDirectory, const QString &uploadFolder,
                     const QString &pageFile, NamingOptions naming)
{
    QString web = webAddress;
    if (web.endsWith(QLatin1Char('/')))
        web.chop(1);
    return WithWebScheme(web + AlbumWebPath(pageFile, JoinRemoteDir(httpHomeDirectory, uploadFolder), naming));
}

} // namespace publish
