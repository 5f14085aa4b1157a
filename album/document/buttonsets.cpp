/*
 * Maps the items of the navigation-button list to captions and to picture files in the program's
 * NAVBUTS folder. Items 1 to 9 prefix their item number to capitalised names, item 10 uses plain
 * lower-case names, and item 0 has no pictures. File lookups there ignore letter case.
 */
#include "album/document/buttonsets.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace document {

namespace {

const std::array<const char *, ButtonSetCount> setNames = {
    "Text Buttons", "Button Set 1",       "Button Set 2", "Button Set 3", "Button Set 4", "Button Set 5",
    "Button Set 6", "Small VCR Controls", "Round 1",      "Round 2",      "VCR Controls",
};

QString navButtonsFolder(const QString &programFolder)
{
    return programFolder + QLatin1String("NAVBUTS/");
}

// "<n>" for the numbered sets, "" for the plain set.
QString setPrefix(int item)
{
    // Item 3 gives "3", so its home picture is NAVBUTS/3Home.gif, while item 10 gives
    // NAVBUTS/home.gif.
    return item == 10 ? QString() : QString::number(item);
}

bool isPictureSet(int item)
{
    return item >= 1 && item <= 10;
}

} // namespace

QString ButtonSetName(int item)
{
    // Negative items and items from ButtonSetCount on give an empty caption.
    if (item < 0 || item >= ButtonSetCount)
        return {};
    return QString::fromLatin1(setNames[std::size_t(item)]);
}

void SetButtonPictures(const ProgramFiles &files, SettingsMirrors &mirrors, int item)
{
    if (!isPictureSet(item))
        return; // text buttons keep the pictures of the last set
    const QString prefix = navButtonsFolder(files.ProgramFolder) + setPrefix(item);
    const bool plain = item == 10;
    mirrors.ButtonNextImage = prefix + QLatin1String(plain ? "next.gif" : "Next.gif");
    mirrors.ButtonPrevImage = prefix + QLatin1String(plain ? "prev.gif" : "Prev.gif");
    mirrors.ButtonIndexImage = prefix + QLatin1String(plain ? "index.gif" : "Index.gif");
    mirrors.ButtonHomeImage = prefix + QLatin1String(plain ? "home.gif" : "Home.gif");
}

QString ButtonSetListPicture(const QString &programFolder, int item)
{
    if (!isPictureSet(item))
        return {};
    // Looks for the lower-case "<n>home.gif" but ignores case, so a file named 3Home.gif is found
    // too.
    return FindFileIgnoringCase(navButtonsFolder(programFolder), setPrefix(item) + QLatin1String("home.gif"));
}

QString FindFileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first, and the folder is listed only when that fails; among listed
    // entries the first case-insensitive match in QDir's order wins.
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return {};
}

} // namespace document
