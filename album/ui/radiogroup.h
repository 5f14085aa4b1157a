#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace albumui {

// A framed group of radio buttons chosen by a 0-based item index (-1: none),
// laid out in columns. Setting the index from code emits itemClicked like a
// click, when the index changes.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;

signals:
    void itemClicked(int index);

private:
    QButtonGroup *m_buttons;
};

} // namespace albumui
