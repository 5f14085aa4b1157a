#pragma once

#include "album/document/settingsaccess.h"

#include <functional>

class QWidget;

namespace albumui {

// The live album settings as the settings reader and writer see them: the
// controls of the preferences dialog and of the main window, found by object
// name. Setting an edit, check box or radio group runs its reactions; setting
// a list combo box runs none.
class FormSettingsControls : public document::SettingsControls
{
public:
    FormSettingsControls(QWidget *preferences, QWidget *mainWindow,
                         std::function<void(const QString &)> onOutputFolderRead = {});

    QString text(const QString &control) const override;
    void setText(const QString &control, const QString &value) override;
    bool isChecked(const QString &control) const override;
    void setChecked(const QString &control, bool checked) override;
    int itemIndex(const QString &control) const override;
    void setItemIndex(const QString &control, int index) override;
    void setEnabled(const QString &control, bool enabled) override;
    void outputFolderRead(const QString &folder) override;

private:
    QWidget *find(const QString &control) const;

    QWidget *m_preferences;
    QWidget *m_mainWindow;
    std::function<void(const QString &)> m_onOutputFolderRead;
};

} // namespace albumui
