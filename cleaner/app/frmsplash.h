#pragma once

#include <QDialog>

class QTimer;

namespace app {

// The start-up notice: "Loading..." for two seconds, then it closes itself.
class frmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit frmSplash(const QString &programFolder, QWidget *parent = nullptr);

    QTimer *tmrUnload;
};

} // namespace app
