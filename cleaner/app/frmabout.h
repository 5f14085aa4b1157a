#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
namespace registry {
class SettingsStore;
}

namespace app {

// The About box: product name, version, a disclaimer and the link to the product's page.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    frmAbout(const registry::SettingsStore &settings, const QString &programFolder, const QString &strVersion,
             QWidget *parent = nullptr);

    void lblURL_Click();

    QLabel *imgHeader, *lblProductName, *lblVersion, *lblDisclaimer, *lblURL;
    QPushButton *cmdOK;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load(const registry::SettingsStore &settings, const QString &strVersion);
};

} // namespace app
