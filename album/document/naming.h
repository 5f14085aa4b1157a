#pragma once

#include <QString>

namespace document {

// The rules that turn photo paths into output file names. Generation, rendering
// and upload all name files through these, so pages link to files that exist.
// Paths are host paths: the file-name part is the text after the last "/".

struct NamingOptions
{
    bool underscore = false; // blanks and "&" in the file-name part become "_"
    bool lowercase = false;  // the whole text is lower-cased (ASCII letters only)
};

// folder with one "/" at its end, so a file name can follow it. An empty folder
// stays empty: it never becomes the root "/".
QString withSlash(const QString &folder);

// 1-based position of the last "." anywhere in text, or -1 when there is none.
int LastDotPos(const QString &text);

// The file-name part of path: the text after its last "/".
QString FileNamePart(const QString &path);

// A name or path with the underscore and lower-case options applied.
QString WebFileName(const QString &s, NamingOptions options);

// The album's two name rules, matched without regard to ASCII case anywhere in the path, as the
// program always has: ".jp" means a JPEG; ".jp", ".png" or ".gif" means a picture that browsers
// show as it is.
bool IsJpegName(const QString &path);
bool IsWebPictureName(const QString &path);

// s itself when it names a web picture (IsWebPictureName), else s with its extension changed to
// ".jpg".
QString WebImageName(const QString &s);

// Full path of the photo's thumbnail in outputFolder:
// "thumb_" + first three extension letters (lower case) + "_" + base + ".jpg",
// the base passed through WebFileName. A name without "." has an empty
// extension, so the thumbnail never takes the photo's own name.
QString ThumbnailFileName(const QString &path, const QString &outputFolder, NamingOptions options);

// Full path of the photo's page in outputFolder: extension letters + "_" +
// base + ".htm"; the naming options do not apply.
QString PhotoPageFileName(const QString &path, const QString &outputFolder);

// ASCII-only lower-casing: other characters stay as they are.
QString AsciiLower(const QString &s);

} // namespace document
