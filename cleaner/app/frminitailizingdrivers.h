#pragma once

#include <QWidget>

class QTimer;

namespace app {

// A notice strip the main window loads with its timer off and never shows.
class frmInitailizingDrivers : public QWidget
{
    Q_OBJECT

public:
    explicit frmInitailizingDrivers(QWidget *parent = nullptr);

    QTimer *tmrUnload;
};

} // namespace app
