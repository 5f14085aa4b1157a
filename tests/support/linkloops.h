#pragma once

// A machine hive whose Run key holds link keys that lead back up the tree: App\Back leads to
// App itself, App\Up to the Run key, App\Side to its sibling Other. Each of App and Other has
// one value naming a program that is not there.

#include "platform/registry/hiveformat.h"
#include "platform/registry/regvalue.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

inline QByteArray linkKeyText(const QByteArray &keyLine, const QString &target)
{
    using namespace registry;
    return keyLine + " 1700000000\n#link\n"
           + hiveformat::formatValue(
               RegValue::fromBinary(QStringLiteral("SymbolicLinkValue"), utf16leBytes(target), REG_LINK))
           + "\n";
}

inline QByteArray runKeyWithLinkLoops()
{
    const QString run = QStringLiteral("\\REGISTRY\\Machine\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const QByteArray key = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run";
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n" + key
           + "\\\\App] 1700000000\n\"Gone\"=\"C:\\\\gone\\\\app.exe\"\n\n"
           + linkKeyText(key + "\\\\App\\\\Back]", run + QStringLiteral("\\App"))
           + linkKeyText(key + "\\\\App\\\\Side]", run + QStringLiteral("\\Other"))
           + linkKeyText(key + "\\\\App\\\\Up]", run) + key
           + "\\\\Other] 1700000000\n\"Also\"=\"C:\\\\gone\\\\other.exe\"\n";
}

} // namespace testsupport
