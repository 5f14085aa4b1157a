/*
 * Fills the two-column results tree from the problem rows and copies check changes back into those
 * rows. Every item keeps its key under KeyRole in column 0: a section node holds "P" plus the
 * section name, and a child holds "C" plus its row's 1-based index, which rowOf reads back and
 * tickRow bounds-checks before writing. A section's icon and level text come from the first
 * ScanSection with a matching name, with "High" when none fits.
 */
#include "cleaner/app/resultstree.h"

#include <QHash>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace scan;

namespace app {

namespace resultstree {

namespace {

const QString resultsMode = QStringLiteral("Results");

// Only the first section with that name counts. A level other than the three known ones, such as
// "Critical", falls through to "High", as does a name that is not in the list.
QString threatLevelOf(const QString &section, const QList<ScanSection> &sections)
{
    for (const ScanSection &s : sections) {
        if (s.name == section) {
            if (s.threatLevel == QLatin1String("High") || s.threatLevel == QLatin1String("Medium")
                || s.threatLevel == QLatin1String("Low"))
                return s.threatLevel;
            break;
        }
    }
    return QStringLiteral("High");
}

// Any other level, "High" included, gets the high icon.
QIcon iconFor(const QString &level, const Icons &icons)
{
    if (level == QLatin1String("Medium"))
        return icons.medium;
    if (level == QLatin1String("Low"))
        return icons.low;
    return icons.high;
}

// For section "Fonts" and n 3 this gives "Fonts (3 Registry Problems)".
QString sectionText(const QString &section, int n)
{
    return section + QStringLiteral(" (") + QString::number(n) + QStringLiteral(" Registry Problems)");
}

int rowOf(const QTreeWidgetItem &node)
{
    bool ok = false;
    // "C12" loses its first character and parses as 12; text that is not a number gives 0, which
    // tickRow ignores.
    const int row = node.data(0, KeyRole).toString().mid(1).toInt(&ok);
    return ok ? row : 0;
}

void tickRow(QList<ProblemRecord> &rows, int row, bool ticked)
{
    // Keys are 1-based, so row 12 writes rows[11]; 0 or a row past the end changes nothing.
    if (row >= 1 && row <= rows.size())
        rows[row - 1].ticked = ticked;
}

} // namespace

void setUpColumns(QTreeWidget &tree)
{
    tree.setColumnCount(2);
    tree.setHeaderLabels({QStringLiteral("Problems"), QStringLiteral("Threat Level")});
    tree.header()->setStretchLastSection(false);
    tree.setColumnWidth(1, 90);
    // The threat column keeps 90 pixels and the first column takes the rest, never less than 100:
    // a 400-pixel viewport gives 310, and a 150-pixel one gives 100.
    tree.setColumnWidth(0, qMax(100, tree.viewport()->width() - 90));
    tree.header()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void LoadResultsTree(QTreeWidget &tree, QList<ProblemRecord> &rows, const QList<ScanSection> &sections,
                     const QString &mode, const Icons &icons)
{
    // Signals stay off while items are created and checked, so no itemChanged reaches nodeCheck
    // during the rebuild.
    const QSignalBlocker blocker(tree);
    tree.clear();
    const bool results = mode == resultsMode;
    const Qt::CheckState state = results ? Qt::Checked : Qt::Unchecked;
    QHash<QString, QTreeWidgetItem *> sectionNodes;
    QHash<QTreeWidgetItem *, int> counts;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ProblemRecord &row = rows[i];
        // A section's node is made at its first row, so the rows of one section need not be
        // adjacent; later rows join the same node.
        QTreeWidgetItem *parent = sectionNodes.value(row.Section);
        if (!parent) {
            const QString level = threatLevelOf(row.Section, sections);
            parent = new QTreeWidgetItem(&tree);
            parent->setData(0, KeyRole, QStringLiteral("P") + row.Section);
            parent->setIcon(0, iconFor(level, icons));
            parent->setText(1, level);
            parent->setFlags(parent->flags() | Qt::ItemIsUserCheckable);
            parent->setCheckState(0, state);
            sectionNodes.insert(row.Section, parent);
        }
        // The count and label are rewritten with each child, so after the loop each label carries
        // its section's full count.
        const int n = ++counts[parent];
        parent->setText(0, sectionText(row.Section, n));
        auto *child = new QTreeWidgetItem(parent);
        // i + 1 makes the key 1-based, to match rowOf and tickRow.
        child->setData(0, KeyRole, QStringLiteral("C") + QString::number(i + 1));
        child->setText(0, row.KeyValue);
        child->setIcon(0, icons.problem);
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
        child->setCheckState(0, state);
        row.ticked = true;
    }
    for (QTreeWidgetItem *node : std::as_const(sectionNodes))
        node->setExpanded(!results);
}

void nodeCheck(QTreeWidgetItem &node, QList<ProblemRecord> &rows)
{
    // A partially checked state counts as unticked.
    const Qt::CheckState state = node.checkState(0);
    const bool ticked = state == Qt::Checked;
    const QString key = node.data(0, KeyRole).toString();
    if (key.startsWith(QLatin1Char('P'))) {
        QTreeWidget *tree = node.treeWidget();
        // Signals are blocked so that setting each child's box does not emit itemChanged once per
        // child.
        const QSignalBlocker blocker(tree);
        for (int c = 0; c < node.childCount(); ++c) {
            QTreeWidgetItem *child = node.child(c);
            child->setCheckState(0, state);
            tickRow(rows, rowOf(*child), ticked);
        }
        return;
    }
    tickRow(rows, rowOf(node), ticked);
}

QTreeWidgetItem *nodeByKey(QTreeWidget &tree, const QString &key)
{
    // Only top-level nodes and their direct children are searched, in order; the first match wins.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree.topLevelItem(i);
        if (top->data(0, KeyRole).toString() == key)
            return top;
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->data(0, KeyRole).toString() == key)
                return top->child(c);
    }
    return nullptr;
}

} // namespace resultstree

} // namespace app
