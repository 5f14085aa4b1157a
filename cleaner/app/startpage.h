#pragma once

#include <QWidget>

class QLabel;

namespace app {

// The start screen `picMain`: the banner and what the program does. The window shows it at
// start, after a repair and when a scan finds nothing.
class StartPage : public QWidget
{
    Q_OBJECT

public:
    explicit StartPage(const QString &programFolder, QWidget *parent = nullptr);

    QLabel *imgStart, *lblTitle, *lblIntroduction;
};

} // namespace app
