#pragma once

// What the album-file and template fuzz targets share: the live settings in memory, a scratch
// file for the input, and the check that every number the preferences dialog rules was held to
// its rule.

#include "album/document/inisettingsfile.h"
#include "album/document/settingranges.h"
#include "album/document/settingsaccess.h"
#include "album/document/settingskeys.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"
#include "tests/album/document/memorycontrols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzzsettings {

// The live settings in memory, as the reader tests hold them.
using Controls = MemoryControls;

// A file in a folder of its own for the whole run; in memory where the system has a memory file
// system, since every save is synced.
inline QString scratchFile(const char *name)
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/pixoria-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/pixoria-fuzz-XXXXXX"));
    return dir.filePath(QLatin1String(name));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every ruled number a read set stands within its rule; full: the keys only album files carry
// were read too.
inline void expectHeldToTheRules(const Controls &controls, bool full)
{
    for (const document::ReadStep &step : document::readOrder()) {
        if (step.kind == document::ReadKind::FullOnly && !full)
            continue;
        const document::SettingKey *row = document::findSettingKey(QLatin1String(step.key));
        const document::NumberRule *rule = row && row->control ? document::NumberRuleOf(QLatin1String(row->control))
                                                               : nullptr;
        if (!rule)
            continue;
        const std::optional<int> number = core::parseInt(controls.texts.value(QLatin1String(row->control)));
        if (!number || !rule->range.holds(*number))
            std::abort();
    }
}

// Reads the settings file at path into fresh settings and checks the rules held; false when a
// layout key that is not a whole number stopped the read, as it stops the program's.
inline bool readHeld(const QString &path, bool full, Controls &controls, document::ProgramValues &values)
{
    values.files.ProgramFolder = QStringLiteral("/program/");
    try {
        document::ReadConfigFile(path, full, controls, values.files, values.mirrors);
    } catch (const core::ConvertError &) {
        return false;
    }
    expectHeldToTheRules(controls, full);
    return true;
}

} // namespace fuzzsettings
