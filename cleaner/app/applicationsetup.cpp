#include "cleaner/app/applicationsetup.h"

#include "cleaner/app/productname.h"

#include <QApplication>

namespace app {

void setUpApplication()
{
    QApplication::setApplicationName(productName);
    // The window hides into the notification area; only the exit roads end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace app
