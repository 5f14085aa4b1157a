#pragma once

#include "platform/core/error.h"

#include <QString>

#include <exception>

namespace scan {

// A run-time failure of a scan routine, with the error number the log records.
class ScanError : public core::Error
{
public:
    enum : int { InvalidCall = 5, InternalError = 51 };

    explicit ScanError(const QString &description, int number = InvalidCall);
    int number() const { return m_number; }

private:
    int m_number;
};

// Host path of the error log, ErrSaltrune.txt in the Windows folder. Empty (the default)
// means there is nowhere to log: entries are dropped.
void setErrorLogFile(const QString &hostPath);
QString errorLogFile();

// Appends one five-line entry: number, description, time, date, the caller's label.
// A log that cannot be opened or written loses the entry; it never ends the program.
void WriteErrorLog(const QString &label, int number, const QString &description);
void WriteErrorLog(const QString &label, const std::exception &error);

// Runs work; a failure escaping it is logged under label and swallowed, as every procedure
// of the cleaner does so that the scan goes on with the next value, key or row.
// Returns false when the work failed.
template <typename Work>
bool trapErrors(const QString &label, Work &&work)
{
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        WriteErrorLog(label, error);
    } catch (...) {
        WriteErrorLog(label, ScanError::InternalError, QStringLiteral("Internal error"));
    }
    return false;
}

} // namespace scan
