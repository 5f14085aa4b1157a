/*
 * Builds the start screen: the banner image, a large bold title and the word-wrapped introduction,
 * stacked from top to bottom.
 */
#include "cleaner/app/startpage.h"

#include "platform/ui/named.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace ui;

namespace app {

namespace {

const QString startText = QStringLiteral(
    "Saltrune can safely clean and repair your Windows registry problems. It uses an intelligent and "
    "high-performance detection engine to quickly identify missing and invalid references in your Windows "
    "registry. By using Saltrune regularly to clean your registry, your system should not only be more stable "
    "but it will also help Windows and your software run faster.");

} // namespace

StartPage::StartPage(const QString &programFolder, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picMain"));
    lblTitle = named(new QLabel(QStringLiteral("Saltrune registry cleaner"), this), "lblTitle");
    QFont big = lblTitle->font();
    // The title is bold and 6 points larger than the label's default font.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblIntroduction = named(new QLabel(startText, this), "lblIntroduction");
    lblIntroduction->setWordWrap(true);
    imgStart = named(new QLabel(this), "imgStart");
    // The banner is read from the program folder; if the file cannot be loaded, the pixmap is null
    // and the label shows no image.
    imgStart->setPixmap(QPixmap(programFolder + QStringLiteral("/banner.png")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgStart);
    layout->addWidget(lblTitle);
    layout->addWidget(lblIntroduction);
    // The stretch keeps the contents at the top when the page is taller than they are.
    layout->addStretch();
}

} // namespace app
