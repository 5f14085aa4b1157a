/*
 * Checks that writeFileAtomically, when the target path is a folder it cannot replace (made
 * non-empty by a subfolder), throws an IniError whose message contains that path.
 */
#include "platform/ini/atomicfile.h"
#include "platform/ini/inierror.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace core;
using namespace ini;

namespace {

TEST(AtomicFile, FailureIsThrownAsIniErrorNamingTheFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("busy/inner");
    const QString path = dir.filePath("busy");
    try {
        writeFileAtomically(path, "x");
        FAIL() << "no IniError";
    } catch (const IniError &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

} // namespace
