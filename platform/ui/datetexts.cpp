/*
 * Formats dates and times through one shared C locale using the header's fixed formats, so the
 * text never follows the user's locale settings.
 */
#include "platform/ui/datetexts.h"

#include <QLocale>

namespace ui {

namespace {

// The C locale: "AM"/"PM" and Latin digits whatever the user's settings.
const QLocale &fixedLocale()
{
    // Built once on first use and then shared by every formatting call.
    static const QLocale c = QLocale::c();
    return c;
}

} // namespace

QString shortDateText(QDate date)
{
    return fixedLocale().toString(date, QLatin1String(shortDateFormat));
}

QString longTimeText(QTime time)
{
    return fixedLocale().toString(time, QLatin1String(longTimeFormat));
}

QString dateTimeText(const QDateTime &moment)
{
    const QTime time = moment.time();
    // At exactly midnight the time is left out: 12/11/2026 00:00:00 gives "12/11/2026", while one
    // second later gives "12/11/2026 12:00:01 AM".
    if (time == QTime(0, 0))
        return shortDateText(moment.date());
    return shortDateText(moment.date()) + QLatin1Char(' ') + longTimeText(time);
}

QString nowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

} // namespace ui
