/*
 * Gives PrefixPaths its out-of-line destructor and the two helpers that name a prefix folder;
 * prefixKey() hashes the text prefixIdentity() returns.
 */
#include "cleaner/app/prefixpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace app {

PrefixPaths::~PrefixPaths() = default;

QString prefixIdentity(const QString &prefixDir)
{
    if (prefixDir.isEmpty())
        return QString();
    const QString canonical = QFileInfo(prefixDir).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, so the cleaned absolute path
    // is used then.
    return canonical.isEmpty() ? QDir::cleanPath(QDir(prefixDir).absolutePath()) : canonical;
}

QString prefixKey(const QString &prefixDir)
{
    // The first 16 of SHA-1's 40 hex digits, that is 64 bits of the hash.
    return QString::fromLatin1(
        QCryptographicHash::hash(prefixIdentity(prefixDir).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace app
