#include "platform/winenv/winpath.h"

#include <QList>

namespace winenv {

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?';
}

// A %NAME% pair: the value still holds a variable nobody expanded.
bool hasUnexpandedVariable(const QString &path)
{
    const qsizetype open = path.indexOf(u'%');
    return open >= 0 && path.indexOf(u'%', open + 2) > open + 1;
}

// Characters Win32 refuses in a name: a search for them fails for a reason
// other than "not there".
bool hasInvalidNameCharacter(const QString &component)
{
    for (QChar c : component) {
        if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u':')
            return true;
    }
    return false;
}

// "\\?\" and "\??\" (either separator) say "take the rest as it stands".
QString stripNamespacePrefix(const QString &path, bool &stripped)
{
    stripped = false;
    if (path.size() >= 4 && isSeparator(path[3])
        && ((isSeparator(path[0]) && isSeparator(path[1]) && path[2] == u'?')
            || (isSeparator(path[0]) && path[1] == u'?' && path[2] == u'?'))) {
        stripped = true;
        return path.mid(4);
    }
    return path;
}

bool startsWithWord(const QString &text, QLatin1String word)
{
    return text.size() > word.size() && text.startsWith(word, Qt::CaseInsensitive) && isSeparator(text[word.size()]);
}

QString dropTrailingBlanksAndDots(QString name)
{
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'.'))
        name.chop(1);
    return name;
}

// Splits and resolves the part after the root; false when a component is one
// no search could succeed for (invalid characters, a wildcard in a folder).
bool splitComponents(const QString &rest, WinPath &out)
{
    QList<QString> raw;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isSeparator(rest[i])) {
            if (i > start)
                raw.append(rest.mid(start, i - start));
            start = i + 1;
        }
    }
    out.mustBeFolder = !rest.isEmpty() && isSeparator(rest.back());
    if (!raw.isEmpty() && raw.back() != QLatin1String(".") && raw.back() != QLatin1String("..")) {
        raw.back() = dropTrailingBlanksAndDots(raw.back());
        if (raw.back().isEmpty())
            raw.removeLast();
    }
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QString &c = raw[i];
        if (c == QLatin1String("."))
            continue;
        if (c == QLatin1String("..")) {
            if (!out.components.isEmpty())
                out.components.removeLast();
            continue;
        }
        if (hasInvalidNameCharacter(c))
            return false;
        if (i + 1 < raw.size() && (c.contains(u'*') || c.contains(u'?')))
            return false;
        out.components.append(c);
    }
    return true;
}

} // namespace

WinPath WinPath::parse(const QString &path)
{
    WinPath unknown;
    if (path.isEmpty() || hasUnexpandedVariable(path))
        return unknown;

    bool stripped = false;
    const QString p = stripNamespacePrefix(path, stripped);
    if (stripped && startsWithWord(p, QLatin1String("unix"))) {
        WinPath host;
        host.kind = Kind::Host;
        if (!splitComponents(p.mid(4), host))
            return unknown;
        return host;
    }
    if (stripped && startsWithWord(p, QLatin1String("UNC")))
        return unknown;
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]))
        return unknown; // UNC or \\.\ device
    // Only X:\...; "X:name" is relative to the drive's current folder and
    // "\name" to the current drive: neither says where it is.
    if (p.size() < 3 || p[1] != u':' || !isSeparator(p[2]) || p[0].unicode() >= 0x80 || !p[0].isLetter())
        return unknown;

    WinPath drive;
    drive.kind = Kind::Drive;
    drive.drive = p[0].toUpper();
    if (!splitComponents(p.mid(3), drive))
        return unknown;
    return drive;
}

bool WinPath::hasWildcard() const
{
    if (components.isEmpty())
        return false;
    const QString &last = components.back();
    return std::any_of(last.begin(), last.end(), isWildcard);
}

QString WinPath::toString() const
{
    switch (kind) {
    case Kind::Drive: return QString(drive) + QLatin1String(":\\") + components.join(u'\\');
    case Kind::Host: return u'/' + components.join(u'/');
    case Kind::Unknown: break;
    }
    return {};
}

bool matchesDosPattern(const QString &name, const QString &pattern)
{
    QString p = pattern.toCaseFolded();
    const QString n = name.toCaseFolded();
    if (p == QLatin1String("*.*"))
        p = QStringLiteral("*");
    if (p.endsWith(u'.') && p.size() > 1) {
        while (p.endsWith(u'.'))
            p.chop(1);
        if (!p.contains(u'.') && n.contains(u'.'))
            return false;
    }

    // reach[j]: the first j characters of the name are matched so far.
    const qsizetype len = n.size();
    QList<bool> reach(len + 1, false), next(len + 1, false);
    reach[0] = true;
    for (QChar pc : p) {
        std::fill(next.begin(), next.end(), false);
        for (qsizetype j = 0; j <= len; ++j) {
            if (!reach[j])
                continue;
            if (pc == u'*') {
                for (qsizetype k = j; k <= len; ++k)
                    next[k] = true;
                break;
            }
            if (pc == u'?') {
                if (j < len && n[j] != u'.')
                    next[j + 1] = true;
                else
                    next[j] = true; // at the end or the dot, "?" matches nothing
                if (j < len && n[j] == u'.')
                    next[j + 1] = true;
            } else if (j < len && n[j] == pc) {
                next[j + 1] = true;
            }
        }
        reach.swap(next);
    }
    return reach[len];
}

} // namespace winenv
