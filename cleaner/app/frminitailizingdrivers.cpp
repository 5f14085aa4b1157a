/*
 * Builds a small frameless tool window with a wait cursor and a please-wait label. Once started,
 * its three-second timer fires a single time: it stops itself and then hides the window.
 */
#include "cleaner/app/frminitailizingdrivers.h"

#include "platform/ui/guard.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

frmInitailizingDrivers::frmInitailizingDrivers(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInitailizingDrivers"));
    setCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("initializing drives..Please wait."), this));
    tmrUnload = new QTimer(this);
    tmrUnload->setObjectName(QStringLiteral("tmrUnload"));
    tmrUnload->setInterval(3000);
    connect(tmrUnload, &QTimer::timeout, this, ui::guarded([this] {
                tmrUnload->stop();
                hide();
            }));
}

} // namespace app
