/*
 * Finds album templates under the program folder and works out how many thumbnails a template
 * picture holds. TemplateFile prefers an existing file whose name differs only in case, and
 * ListTemplates turns the folder's .bmp pictures into a sorted name list. ComputeTemplateGrid
 * divides the picture's usable area by thumbnail-plus-spacing steps, and returns an error text
 * instead of counts when it cannot. The functions share no state.
 */
#include "album/document/templates.h"

#include "album/document/buttonsets.h"
#include "album/document/naming.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace document {

QString TemplateFolder(const QString &programFolder)
{
    // The folder is appended as is, so programFolder must already end with a separator.
    return programFolder + QStringLiteral("ALBUMS/");
}

QString TemplateFile(const QString &programFolder, const QString &name, const QString &extension)
{
    const QString folder = TemplateFolder(programFolder);
    const QString found = FindFileIgnoringCase(folder, name + extension);
    // An empty search result means no match; the path is then built from name and extension
    // exactly as passed.
    return found.isEmpty() ? folder + name + extension : found;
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
    // Case-insensitive suffix matching can list "Beach.bmp" and "Beach.BMP" as the same "Beach".
    // Removal is case-sensitive, though, so "beach" and "Beach" both stay.
    names.removeDuplicates();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

TemplateGrid ComputeTemplateGrid(const TemplateGridInput &in)
{
    TemplateGrid grid;
    // In 64 bits: the numbers may come from a file made elsewhere, and no sum may wrap.
    const qint64 stepX = qint64(in.thumbWidth) + in.spacingCols;
    const qint64 stepY = qint64(in.thumbHeight) + in.spacingRows;
    // Width is tested first. For example, thumbWidth 80 with spacingCols -80 gives stepX 0 and a
    // message naming width, columns and 0.
    if (stepX <= 0 || stepY <= 0) {
        grid.error = QStringLiteral("The thumbnail grid of the template cannot be computed: the thumbnail %1 plus "
                                    "the spacing between %2 is %3.\r\nPlease correct the thumbnail settings.")
                         .arg(stepX <= 0 ? QStringLiteral("width") : QStringLiteral("height"),
                              stepX <= 0 ? QStringLiteral("columns") : QStringLiteral("rows"))
                         .arg(stepX <= 0 ? stepX : stepY);
        return grid;
    }
    // Division truncates. For example, a width of 800 with margins of 40 and 40 and a step of 95
    // gives 720 / 95 = 7 columns.
    const qint64 across = (qint64(in.pictureWidth) - in.marginLeft - in.marginRight) / stepX;
    const qint64 down = (qint64(in.pictureHeight) - in.marginTop - in.marginBottom) / stepY;
    if (across > std::numeric_limits<int>::max() || across < std::numeric_limits<int>::min()
        || down > std::numeric_limits<int>::max() || down < std::numeric_limits<int>::min()) {
        grid.error = QStringLiteral("The thumbnail grid of the template cannot be computed: its margins leave room "
                                    "for %1 x %2 thumbnails.\r\nPlease correct the thumbnail settings.")
                         .arg(across)
                         .arg(down);
        return grid;
    }
    grid.ThumbsPerRow = int(across);
    grid.RowsPerPage = int(down);
    return grid;
}

} // namespace document
