#pragma once

#include <QDialog>

#include <functional>

class QTimer;

namespace app {

// The start-up notice: "Loading..." for two seconds, then it closes itself.
class frmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit frmSplash(const QString &programFolder, QWidget *parent = nullptr);

    // Shows the splash modally for its two seconds and runs work while it is up, once its first
    // paint has reached the screen: a long read behind it never leaves it blank. The splash
    // closes when both are over.
    void showWhile(std::function<void()> work);

    QTimer *tmrUnload;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_afterFirstPaint;
};

} // namespace app
