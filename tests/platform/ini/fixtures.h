#pragma once

#include <QString>

// A file of the fixtures folder beside the test's sources.
inline QString fixture(const char *name)
{
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QLatin1String(name);
}
