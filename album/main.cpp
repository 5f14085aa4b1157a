#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    QMainWindow frmMain;
    frmMain.setObjectName(QStringLiteral("frmMain"));
    frmMain.setWindowTitle(QStringLiteral("Pixoria 3.10"));
    frmMain.resize(800, 600);
    frmMain.show();
    return app.exec();
}
