/*
 * A read-only, unwrapped, fixed-width text view fills the dialog above a centred Close button.
 * FormShow tints the view pale yellow and fills it with the lines returned by the report callback,
 * joined by newlines. When no callback is set, the view is left empty.
 */
#include "album/ui/tfrmlog.h"

#include "album/ui/pagewidgets.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

namespace albumui {

TfrmLog *frmLog = nullptr;

TfrmLog::TfrmLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Pixoria Detail Log"));
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report lines up its values in columns.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    BitBtn1 = named(new QPushButton(QStringLiteral("Close"), this), "BitBtn1");
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 460);
}

void TfrmLog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    constexpr int margin = 8, buttonHeight = 28;
    BitBtn1->setGeometry((width() - 90) / 2, height() - buttonHeight - margin, 90, buttonHeight);
    // The view spans the full width and stops one margin above the button. At the default 560x460
    // the button sits at y 424 and the view is 416 high.
    Memo1->setGeometry(0, 0, width(), height() - buttonHeight - 2 * margin);
}

void TfrmLog::FormShow()
{
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xEE));
    Memo1->setPalette(p);
    Memo1->clear();
    if (report)
        Memo1->setPlainText(report().join(QLatin1Char('\n')));
}

} // namespace albumui
