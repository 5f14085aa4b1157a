#include "cleaner/app/jobreport.h"

namespace app {

namespace jobreport {

namespace {

constexpr int failuresShown = 10;

} // namespace

QString failureLines(const QStringList &failures)
{
    QString text;
    for (qsizetype i = 0; i < failures.size() && i < failuresShown; ++i)
        text += crlf() + failures[i];
    if (failures.size() > failuresShown)
        text += crlf() + QStringLiteral("... and %1 more").arg(failures.size() - failuresShown);
    return text;
}

} // namespace jobreport

} // namespace app
