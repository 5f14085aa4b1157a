#pragma once

#include "album/document/naming.h"

#include <QString>

namespace generate {

// How the pages name files. All paths are host paths; folders end in "/".

// path relative to folder: "../" for each folder to climb, then the folders
// to descend, then the file name. An empty path stays empty; a path that is
// not absolute (a web address, a bare name) is returned unchanged.
QString RelativePath(const QString &path, const QString &folder);

// folder + the file-name part of path: where generation points a path value.
QString PointInto(const QString &folder, const QString &path);

// The photo page of a photo, as written and as linked: the page naming rule
// with the underscore and lower-case options applied to its file name.
QString PhotoPageFile(const QString &workingPath, const QString &outputFolder, document::NamingOptions naming);

// The photo's thumbnail file, as saved and as linked.
QString ThumbnailFile(const QString &workingPath, const QString &outputFolder, document::NamingOptions naming);

// base(x) + n + extension: the name of index page or picture n >= 2.
QString NumberedName(const QString &firstName, int n, const char *extension);

} // namespace generate
