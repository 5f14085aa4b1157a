#include "album/ui/tfrmabout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmAbout *frmAbout = nullptr;

TfrmAbout::TfrmAbout(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = lblTitle->font();
    font.setPointSize(18);
    font.setBold(true);
    lblTitle->setFont(font);
    lblTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblTitle);
    auto *tagline = new QLabel(QStringLiteral("Photo albums for the web"), this);
    tagline->setAlignment(Qt::AlignCenter);
    layout->addWidget(tagline);
    setFixedSize(360, 180);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Timer1->start();
}

void TfrmAbout::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}
