/*
 * Factory helpers that create a named widget on a parent, place it at fixed pixel coordinates and
 * return it, so the pages build each control in one call. Labels and check boxes size themselves
 * to their text; edits are 22 pixels high and buttons 26 unless given a rect. The folder-tree
 * helpers pair a QTreeView with a QFileSystemModel it owns, and browseTo and selectedFolder read
 * that model back from the view, doing nothing or returning empty when it is another model.
 */
#include "album/ui/pagewidgets.h"

#include "album/document/programvalues.h"
#include "album/ui/tcolorspeedbutton.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace document;

namespace albumui {

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *l = named(new QLabel(text, parent), name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text, bool checked, int x, int y)
{
    auto *c = named(new QCheckBox(text, parent), name);
    c->setChecked(checked);
    c->move(x, y);
    c->adjustSize();
    return c;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text, int x, int y, int width)
{
    auto *e = named(new QLineEdit(text, parent), name);
    e->setGeometry(x, y, width, 22);
    return e;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, int x, int y, int width)
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setGeometry(x, y, width, 26);
    return b;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setGeometry(rect);
    return b;
}

void setBackground(QWidget *w, AlbumColor color)
{
    QPalette p = w->palette();
    // The album colour becomes a QColor through colorFromBGR; auto-fill is needed because a plain
    // child widget does not paint its Window colour.
    p.setColor(QPalette::Window, colorFromBGR(color));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setEditColor(QWidget *w)
{
    QPalette p = w->palette();
    // Both Base and Button get the colour, so edit fields and combo box faces take it alike.
    p.setColor(QPalette::Base, colorFromBGR(EditColor));
    p.setColor(QPalette::Button, colorFromBGR(EditColor));
    w->setPalette(p);
}

QTreeView *folderTree(QTreeView *tree, const char *name)
{
    named(tree, name);
    auto *model = new QFileSystemModel(tree);
    // Folders only, without "." and ".."; rooted at the file-system root so any folder can be
    // reached.
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::rootPath());
    tree->setModel(model);
    // Column 0 holds the name; every other column and the header are hidden.
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    return tree;
}

void browseTo(QTreeView *tree, const QString &folder)
{
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    if (!model)
        return;
    // cleanPath drops a trailing slash and doubled separators, so "/a/b/" finds the same row as
    // "/a/b"; a path the model cannot resolve gives an invalid index and no change.
    const QModelIndex index = model->index(QDir::cleanPath(folder));
    if (index.isValid()) {
        tree->setCurrentIndex(index);
        tree->scrollTo(index);
    }
}

QString selectedFolder(const QTreeView *tree)
{
    const auto *model = qobject_cast<const QFileSystemModel *>(tree->model());
    const QModelIndex current = tree->currentIndex();
    return model && current.isValid() ? model->filePath(current) : QString();
}

} // namespace albumui
