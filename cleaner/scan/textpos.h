#pragma once

#include <QString>

namespace scan {

// The command-line and path rules are defined on 1-based character positions, where 0
// means "not found". These helpers keep that arithmetic visible in the rule code.
namespace textpos {

// Position of sub in text at or after position start (1-based), ignoring case; 0 when absent.
int find(const QString &text, const QString &sub, int start = 1);

// The text from position start (1-based) on, at most length characters (all when negative).
// A start before the first character is a failure of the caller's rule (ScanError).
QString from(const QString &text, int start, int length = -1);

// The first count characters.
QString first(const QString &text, int count);

bool has(const QString &text, const QString &sub);

} // namespace textpos

} // namespace scan
