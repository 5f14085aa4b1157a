#pragma once

#include "cleaner/scan/problemrecord.h"
#include "cleaner/scan/scanenvironment.h"

namespace scan {

// Whether a problem a scan found is still there now: a file or folder may have come back since
// (a program reinstalled, a drive mounted again). A registry record is checked again by its
// section's check, on the value as the registry holds it now: it stands while that check still
// finds the same path missing. A broken shortcut stands while its target is still missing.
// When nothing can be checked again (a value or a shortcut file that is gone, an empty key,
// which names no file) the record stands: the repair leaves nothing there anyway, or the key
// is still empty.
bool isStillBroken(ScanEnvironment &environment, const ProblemRecord &record);

} // namespace scan
