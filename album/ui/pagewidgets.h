#pragma once

#include "album/document/programvalues.h"
#include "platform/ui/named.h"

#include <QString>
#include <QTreeView>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QWidget;

namespace albumui {

// The small building blocks the main window's step pages and the dialogs share.

using ui::named;

// A label sized to its text at (x, y).
QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y);

// A check box sized to its text at (x, y).
QCheckBox *check(QWidget *parent, const char *name, const QString &text, bool checked, int x, int y);

// An edit with text at (x, y), one line high.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text, int x, int y, int width = 260);

// A button with caption at (x, y).
QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, int x, int y, int width = 110);

// A button with caption over rect.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QRect &rect);

// Fills w's background with color.
void setBackground(QWidget *w, document::AlbumColor color);

// The edit colour of the main window's edits and combo boxes.
void setEditColor(QWidget *w);

// A folder-only tree over the file system: tree made one and named name.
QTreeView *folderTree(QTreeView *tree, const char *name);
inline QTreeView *folderTree(QWidget *parent, const char *name)
{
    return folderTree(new QTreeView(parent), name);
}

// Selects folder in tree and scrolls it into view; a folder the tree does not
// know leaves the tree as it was.
void browseTo(QTreeView *tree, const QString &folder);

// The folder selected in tree, empty when none.
QString selectedFolder(const QTreeView *tree);

} // namespace albumui
