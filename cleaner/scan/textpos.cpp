/*
 * Thin 1-based wrappers over QString: a caller's position is shifted down by one for Qt and the
 * result shifted back up, with 0 standing for "not found".
 */
#include "cleaner/scan/textpos.h"

#include "cleaner/scan/errorlog.h"

namespace scan {

namespace textpos {

int find(const QString &text, const QString &sub, int start)
{
    // A start of 0 or less searches from the beginning, and a start past the end finds nothing, so
    // find("abc", "c", 4) gives 0.
    if (start < 1)
        start = 1;
    if (start > text.size())
        return 0;
    const qsizetype index = text.indexOf(sub, start - 1, Qt::CaseInsensitive);
    return index < 0 ? 0 : int(index) + 1;
}

QString from(const QString &text, int start, int length)
{
    if (start < 1)
        throw ScanError(QStringLiteral("Invalid procedure call or argument"));
    // A negative length becomes -1, which makes mid return the rest of the text.
    return text.mid(start - 1, length < 0 ? -1 : length);
}

QString first(const QString &text, int count)
{
    return text.left(count < 0 ? 0 : count);
}

bool has(const QString &text, const QString &sub)
{
    return text.contains(sub, Qt::CaseInsensitive);
}

} // namespace textpos

} // namespace scan
