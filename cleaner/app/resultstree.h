#pragma once

#include "cleaner/scan/problemrecord.h"
#include "cleaner/scan/scansection.h"

#include <QIcon>
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace app {

// The results tree `tvwResults`: one node per section ("P" + section) with one child per
// problem ("C" + its 1-based row). It is only a view: its check boxes copy into the rows'
// ticked state, and the repair reads the rows.
namespace resultstree {

inline constexpr int KeyRole = Qt::UserRole + 1;

struct Icons
{
    QIcon high, medium, low, problem;
};

// "Problems" and "Threat Level" (90 pixels).
void setUpColumns(QTreeWidget &tree);

// Rebuilds the tree from rows. Mode "Results": nodes collapsed and ticked; any other mode:
// expanded and unticked. Every row ends ticked either way. A section missing from sections
// (a drive that is gone, a foreign backup) shows with the threat level "High".
void LoadResultsTree(QTreeWidget &tree, QList<scan::ProblemRecord> &rows, const QList<scan::ScanSection> &sections,
                     const QString &mode, const Icons &icons);

// The node-check reaction: a section node sets its children and their rows; a problem node
// sets its own row. Call it for every check change the user makes.
void nodeCheck(QTreeWidgetItem &node, QList<scan::ProblemRecord> &rows);

// The node of a key ("P..." or "C..."), null when there is none.
QTreeWidgetItem *nodeByKey(QTreeWidget &tree, const QString &key);

} // namespace resultstree

} // namespace app
