#pragma once

#include <QDate>
#include <QString>

namespace document {

// Names and paths of album files (.CAT).

// The name a first save proposes: "Album_" + the date as "mmm_dd_yyyy" with
// the locale's short month name + ".Cat", for example Album_Dec_11_2026.Cat.
QString DefaultCatalogFileName(const QDate &date);

// A name chosen in the save dialog: kept when it ends in ".cat" in any
// letter case, else given ".CAT", so the album is never written under a
// name of another kind or into its folder's own path.
QString WithCatalogExtension(const QString &path);

// The new-album dialog's check of a typed name against the folder the album
// will be saved into.
struct NewCatalogCheck
{
    QString path;    // full path of the album file the name stands for
    QString message; // why the name cannot be used; empty when it can
    bool exists = false;
};
// name: as typed; a name without ".CAT" (with this case) gets it appended,
// and a name without a folder is taken in folder. A file already there, or
// one that cannot be created, is refused with the message to show. A test
// file is created and deleted again at once.
NewCatalogCheck CheckNewCatalogName(const QString &name, const QString &folder);

} // namespace document
