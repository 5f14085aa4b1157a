#include "album/document/templates.h"

#include "album/document/naming.h"
#include "platform/fileio/atomicfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString TemplateFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("ALBUMS/");
}

QString TemplateFile(const QString &programFolder, const QString &name, const QString &extension)
{
    const QString folder = TemplateFolder(programFolder);
    const QString wanted = name + extension;
    if (QFileInfo::exists(folder + wanted))
        return folder + wanted;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + file;
    }
    return folder + wanted;
}

QStringList ListTemplates(const QString &programFolder)
{
    QStringList names;
    const QStringList files = QDir(TemplateFolder(programFolder)).entryList(QDir::Files);
    for (const QString &file : files) {
        if (file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            names << file.left(LastDotPos(file) - 1);
    }
    names.removeAll(QString());
    names.removeDuplicates();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

TemplateGrid ComputeTemplateGrid(const TemplateGridInput &in)
{
    TemplateGrid grid;
    const int stepX = in.thumbWidth + in.spacingCols;
    const int stepY = in.thumbHeight + in.spacingRows;
    if (stepX <= 0 || stepY <= 0) {
        grid.error = QStringLiteral("The thumbnail grid of the template cannot be computed: the thumbnail %1 plus "
                                    "the spacing between %2 is %3.\r\nPlease correct the thumbnail settings.")
                         .arg(stepX <= 0 ? QStringLiteral("width") : QStringLiteral("height"),
                              stepX <= 0 ? QStringLiteral("columns") : QStringLiteral("rows"))
                         .arg(stepX <= 0 ? stepX : stepY);
        return grid;
    }
    grid.ThumbsPerRow = (in.pictureWidth - in.marginLeft - in.marginRight) / stepX;
    grid.RowsPerPage = (in.pictureHeight - in.marginTop - in.marginBottom) / stepY;
    return grid;
}

RestoreResult RestoreTemplateDefaults(const QString &programFolder, const QString &templateName, QString *error)
{
    const QString def = TemplateFile(programFolder, templateName, QStringLiteral(".DEF"));
    if (!QFileInfo(def).isFile())
        return RestoreResult::NoFactoryCopy;
    const QString cfg = TemplateFile(programFolder, templateName, QStringLiteral(".CFG"));
    return fileio::copyFileOver(def, cfg, error) ? RestoreResult::Restored : RestoreResult::CopyFailed;
}
