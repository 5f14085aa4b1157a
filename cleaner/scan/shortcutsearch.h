#pragma once

#include "cleaner/scan/scancontext.h"
#include "cleaner/scan/scansection.h"

#include <QList>
#include <QString>

namespace scan {

// The deep scan's search of a fixed drive for shortcuts (.lnk) whose target is missing.
// Each broken shortcut becomes one record of the drive's section: MainKey the section name,
// KeyName empty, KeyValue "<target> -> <shortcut>", FullKeyPath the shortcut's Windows path.

// Searches the drive that section names, when it is fixed and ready and its row in sections
// is checked.
void GetAllHardDrives(ScanContext &context, const QList<ScanSection> &sections, const QString &section);

// Searches one drive (root "C:\") when its volume can be queried and its folder lies inside the
// prefix: the drive's own tree and the folders its user-folder links lead to (DriveFolders).
void ScanDrive(ScanContext &context, const winenv::WinDrive &drive, const QString &section);

// "D:" for the last CD-ROM drive of the drive list; empty when there is none.
QString GetCdRom(ScanContext &context);

} // namespace scan
