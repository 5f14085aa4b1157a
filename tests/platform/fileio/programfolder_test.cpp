#include "platform/fileio/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fileio;

// The per-user copy is only taken when the executable's folder cannot be written, which a test
// running as root cannot arrange; the writable case is the one both programs meet after a build.
TEST(ProgramFolder, AWritableExecutableFolderIsTheProgramFolderWithoutATrailingSlash)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("bin"));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    EXPECT_EQ(resolveProgramFolder(bin, QStringLiteral("pixoria")), QDir(bin).absolutePath());
    EXPECT_EQ(resolveProgramFolder(bin + QStringLiteral("/"), QStringLiteral("pixoria")), QDir(bin).absolutePath());
}
