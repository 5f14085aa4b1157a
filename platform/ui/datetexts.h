#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Date and time texts as the class library wrote them with a United States
// English locale, fixed here so logs and backup files read the same on every
// machine. The formats, in QDateTime::toString terms:
//   short date  "M/d/yyyy"       12/11/2026
//   long time   "h:mm:ss AP"     3:04:05 PM
//   general     short date + " " + long time; the date alone at midnight
namespace ui {

inline constexpr const char *shortDateFormat = "M/d/yyyy";
inline constexpr const char *longTimeFormat = "h:mm:ss AP";

QString shortDateText(QDate date);
QString longTimeText(QTime time);
QString dateTimeText(const QDateTime &moment); // the "general" date-time

// The current local date and time as dateTimeText.
QString nowText();

} // namespace ui
