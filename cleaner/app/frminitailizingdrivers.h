#pragma once

#include <QWidget>

class QTimer;

namespace app {

// A notice strip the main window loads with its timer off and never shows.
// "Initailizing" is the form's given name, spelt so on purpose; leave it.
class frmInitailizingDrivers : public QWidget
{
    Q_OBJECT

public:
    explicit frmInitailizingDrivers(QWidget *parent = nullptr);

    QTimer *tmrUnload;
};

} // namespace app
