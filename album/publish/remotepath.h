#pragma once

#include <QString>

// Remote paths ("/" separated) and web addresses built from their parts.
namespace publish {

// A folder separator of a remote path as the user types it: "/" or "\".
bool isRemoteSeparator(QChar c);

// base and folder joined with exactly one "/" between them; an empty base or
// folder counts as "/", and a leading "\" of the folder becomes "/".
QString JoinRemoteDir(const QString &base, const QString &folder);

// first and second joined with one "/": a trailing "/" of first is dropped, a
// "/" is put in front of second when it has none. No "\" is converted.
QString JoinRemotePath(const QString &first, const QString &second);

// A remote folder in one normal form: "/" in front, one "/" between the
// folders, none at the end, "." dropped and ".." taken back, "\" read as
// "/", so "key/", "//key", "./key" and "x/../key" are all "/key".
QString NormalRemoteFolder(const QString &folder);

} // namespace publish
