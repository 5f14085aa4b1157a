/*
 * Text helpers for the Windows paths that registry values hold: appending a trailing backslash,
 * joining a folder and a name, taking a file extension, trimming quotes and line ends, cutting a
 * command line before its switches, and taking the text that follows an environment-variable
 * prefix. Each function works only on its arguments and keeps no state, so they can be called in
 * any order.
 */
#include "cleaner/scan/pathhelpers.h"

#include "cleaner/scan/textpos.h"

namespace scan {

QString GetPathWithSlash(const QString &text)
{
    // The blank test runs on a copy with spaces removed, so text itself is untouched; only spaces
    // count as blank, so a text made of tabs gets a backslash appended.
    if (QString(text).remove(QLatin1Char(' ')).isEmpty())
        return QString();
    return text.endsWith(QLatin1Char('\\')) ? text : text + QLatin1Char('\\');
}

QString PathInFolder(const QString &folder, const QString &name)
{
    return GetPathWithSlash(folder) + name;
}

QString GetFileExtension(const QString &path)
{
    // Scanning backwards stops at the first ":" or "\", so a dot in a folder name is never taken:
    // "C:\my.dir\file" gives "" and "a\b.TXT" gives "txt".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.'))
            return path.mid(i + 1).toLower();
        if (c == QLatin1Char(':') || c == QLatin1Char('\\'))
            break;
    }
    return QString();
}

QString RemoveEnter(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto leading = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char(' '); };
    auto trailing = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char(' '); };
    // The end > begin guard means a text made only of quotes and blanks comes out empty.
    while (begin < end && leading(text.at(begin)))
        ++begin;
    while (end > begin && trailing(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString RemoveBackSlashandComma(const QString &text)
{
    QString candidate;
    if (const int slash = textpos::find(text, QStringLiteral("/")))
        candidate = RemoveEnter(textpos::first(text, slash - 1));
    // A comma found after the slash cut replaces it, so "app.exe,0 /s" gives "app.exe"; a text
    // starting with "/" leaves candidate empty and returns the text unchanged.
    if (const int comma = textpos::find(text, QStringLiteral(",")))
        candidate = RemoveEnter(textpos::first(text, comma - 1));
    return candidate.isEmpty() ? text : candidate;
}

namespace {

QString after(const QString &text, const QString &variable)
{
    const int at = textpos::find(text, variable);
    // A zero position means the variable is absent.
    return at ? textpos::from(text, at + int(variable.size())) : QString();
}

} // namespace

QString CheckSystemRootDirectory(const QString &text)
{
    // "%Systemroot%" is tried first, so "%SystemRoot%\system32\x.dll" gives "\system32\x.dll" even
    // if "%ProgramFiles%" also occurs.
    if (textpos::has(text, QStringLiteral("%Systemroot%")))
        return after(text, QStringLiteral("%Systemroot%"));
    return after(text, QStringLiteral("%ProgramFiles%"));
}

QString CheckCommonProgramFilesPath(const QString &text)
{
    return after(text, QStringLiteral("%commonprogramfiles%"));
}

} // namespace scan
