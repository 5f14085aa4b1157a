/*
 * Implements document::SettingsControls over plain maps keyed by control name, so tests can set
 * and inspect control state without widgets.
 */
#pragma once

#include "album/document/settingsaccess.h"

#include <QMap>

// The live settings held in memory, for tests of the settings and album file
// readers and writers.
class MemoryControls : public document::SettingsControls
{
public:
    QString text(const QString &c) const override { return texts.value(c); }
    void setText(const QString &c, const QString &v) override { texts[c] = v; }
    bool isChecked(const QString &c) const override { return checks.value(c); }
    void setChecked(const QString &c, bool v) override { checks[c] = v; }
    // A control never set reads as empty text, unchecked, or item index -1, so nothing chosen is
    // told apart from the first item.
    int itemIndex(const QString &c) const override { return items.value(c, -1); }
    void setItemIndex(const QString &c, int v) override { items[c] = v; }
    void setEnabled(const QString &c, bool v) override { enabled[c] = v; }
    // Keeps the last folder passed, for a test to check.
    void outputFolderRead(const QString &f) override { folderSeen = f; }

    QMap<QString, QString> texts;
    QMap<QString, bool> checks;
    QMap<QString, int> items;
    QMap<QString, bool> enabled;
    QString folderSeen;
};
