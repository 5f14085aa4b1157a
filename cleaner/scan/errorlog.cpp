/*
 * Keeps the host path of the error log and appends entries to it. An empty path, which is the
 * start state, turns every write into nothing. The std::exception overload picks a number and
 * hands on to the text overload.
 */
#include "cleaner/scan/errorlog.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>

#include <new>

namespace scan {

namespace {

QString &logFilePath()
{
    // A function-local static, so the path exists before any caller sets it.
    static QString path;
    return path;
}

// The print statement of the old run time writes a number with a blank (or the minus sign)
// in front and one blank after.
QString printedNumber(int number)
{
    // 5 gives " 5 ", and -3 gives "-3 ".
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number) + QLatin1Char(' ');
}

QString timeOfDay()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Drops the time-zone letter t from the locale's long format, then the blank it leaves.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

ScanError::ScanError(const QString &description, int number) : core::Error(description), m_number(number) {}

void setErrorLogFile(const QString &hostPath)
{
    logFilePath() = hostPath;
}

QString errorLogFile()
{
    return logFilePath();
}

void WriteErrorLog(const QString &label, int number, const QString &description)
{
    if (logFilePath().isEmpty())
        return;
    const QString entry = printedNumber(number) + QStringLiteral("\r\n") + description + QStringLiteral("\r\n")
                          + timeOfDay() + QStringLiteral("\r\n")
                          + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)
                          + QStringLiteral("\r\n") + label + QStringLiteral("\r\n");
    // The file is opened anew in append mode for each entry and closed when file goes out of
    // scope.
    QFile file(logFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(entry.toUtf8());
}

void WriteErrorLog(const QString &label, const std::exception &error)
{
    int number = ScanError::InternalError;
    // A ScanError keeps its own number, std::bad_alloc gets 7, and anything else gets
    // InternalError.
    if (const auto *scanError = dynamic_cast<const ScanError *>(&error))
        number = scanError->number();
    else if (dynamic_cast<const std::bad_alloc *>(&error))
        number = 7;
    WriteErrorLog(label, number, QString::fromLocal8Bit(error.what()));
}

} // namespace scan
