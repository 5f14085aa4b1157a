/*
 * Turns a failed fileio::replaceFile into an IniError carrying the error text it reported.
 */
#include "platform/ini/atomicfile.h"

#include "platform/fileio/atomicfile.h"
#include "platform/ini/inierror.h"

using namespace core;
using namespace fileio;

namespace ini {

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!fileio::replaceFile(path, bytes, &error))
        throw IniError(error);
}

} // namespace ini
