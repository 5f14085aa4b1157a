#pragma once

#include <QTabWidget>

#include <functional>

namespace albumui {

// A page control whose every user route to another page (a click on a tab,
// the mouse wheel over the tabs, the arrow keys on the tab bar, Ctrl+Tab and
// Ctrl+Page Up/Down) first asks the gate about the page it would go to. The
// program's own setCurrentIndex calls are not gated.
class StepPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit StepPageControl(QWidget *parent = nullptr);

    // Returns true to let the change happen; runs before the page changes.
    std::function<bool(int index)> changing;

    // The gated route: asks the gate, then changes the page when allowed.
    void requestPage(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int neighbour(int step) const;
    bool handleTabKey(QKeyEvent *event);
};

} // namespace albumui
