#include "cleaner/app/prefixpaths.h"

#include <QDir>
#include <QFileInfo>

namespace app {

PrefixPaths::~PrefixPaths() = default;

QString prefixIdentity(const QString &prefixDir)
{
    if (prefixDir.isEmpty())
        return QString();
    const QString canonical = QFileInfo(prefixDir).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(prefixDir).absolutePath()) : canonical;
}

} // namespace app
