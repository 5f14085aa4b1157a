#pragma once

#include <QString>
#include <QStringList>

namespace document {

// The album templates under programFolder + "ALBUMS/": name + ".bmp" (the
// picture that lists the template), name + ".CFG" (its settings) and
// name + ".DEF" (their factory copy). DEFAULT.CFG and DEFAULT.DEF are the
// basic album's. File names are matched without regard to case, since the
// templates may come from a file system that ignores it.

inline constexpr const char *BasicAlbumItem = "<Basic Photo Album>";
inline constexpr const char *BasicTemplateName = "DEFAULT";

QString TemplateFolder(const QString &programFolder);

// The file of the template folder named name + extension in any letter case;
// the path as given when there is none.
QString TemplateFile(const QString &programFolder, const QString &name, const QString &extension);

// The template names: every picture "*.bmp" of the folder, cut before its
// last ".", in the order the template list shows them.
QStringList ListTemplates(const QString &programFolder);

// The thumbnail grid a template picture holds. An error text instead when
// thumbnail size plus spacing is not above 0 in either direction.
struct TemplateGrid
{
    int ThumbsPerRow = 0;
    int RowsPerPage = 0;
    QString error;
};
struct TemplateGridInput
{
    int pictureWidth = 0, pictureHeight = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int thumbWidth = 0, thumbHeight = 0;
    int spacingCols = 0, spacingRows = 0;
};
TemplateGrid ComputeTemplateGrid(const TemplateGridInput &in);

} // namespace document
