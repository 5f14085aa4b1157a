/*
 * Tests ReadConfigFile and WriteConfigFile against MemoryFile, an in-memory SettingsFile, and
 * MemoryControls. The tests cover defaults for an empty file, how ticks are read from stored
 * numbers, and what a template read (full false) keeps, clears or sends only to controls. They
 * also cover out-of-range numbers held to limits and named in the returned list, button picture
 * paths, and the writer's key count and order. Finally, they check that a write that throws stores
 * nothing, that every read step names a known key, and the length limit on settings paths.
 */
#include "album/document/configfile.h"
#include "album/document/settingskeys.h"
#include "memorycontrols.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"

#include <QMap>

#include <gtest/gtest.h>

#include <tuple>

using namespace document;

namespace {

// A settings file held in memory, names matched without regard to case.
class MemoryFile : public SettingsFile
{
public:
    // Section and key are lower-cased together, so lookups ignore case. A missing key gives the
    // default.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) override
    {
        return values.value(id(section, key), defaultValue);
    }
    // A stored text that core::parseInt does not accept gives the default, just as an absent key
    // does. TickRules relies on this for "yes".
    int readInteger(const QString &section, const QString &key, int defaultValue) override
    {
        const auto text = values.find(id(section, key));
        if (text == values.end())
            return defaultValue;
        return core::parseInt(*text).value_or(defaultValue);
    }
    // Besides storing the value, records the key as named, in write order, so tests can check how
    // many keys were written and in what order.
    void writeString(const QString &section, const QString &key, const QString &value) override
    {
        values.insert(id(section, key), value);
        written.append(key);
    }
    // Setup only: it does not touch written, so preset values never count as writes.
    void set(const char *section, const char *key, const char *value)
    {
        values.insert(id(QString::fromLatin1(section), QString::fromLatin1(key)), QString::fromLatin1(value));
    }
    // The '|' joins section and key into one map key, and lower-casing the whole makes both parts
    // match without regard to case.
    static QString id(const QString &section, const QString &key) { return (section + u'|' + key).toLower(); }

    QMap<QString, QString> values;
    QStringList written;
};

class ConfigFile : public ::testing::Test
{
protected:
    // Default folders and button pictures are built from this program folder, as /prog/Projects/
    // and /prog/NAVBUTS/ show.
    ConfigFile() { values.files.ProgramFolder = QStringLiteral("/prog/"); }
    MemoryFile file;
    MemoryControls controls;
    ProgramValues values;
};

TEST_F(ConfigFile, EmptyFileGivesEveryDefault)
{
    // With nothing stored, every control and mirror takes its default. The output folder falls
    // back to Projects/ under the program folder, and controls.folderSeen records it.
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    EXPECT_EQ(controls.texts[QStringLiteral("edThumbWidth")], QStringLiteral("80"));
    EXPECT_EQ(values.mirrors.ThumbWidth, 80);
    EXPECT_EQ(values.mirrors.ThumbsPerRow, 4);
    EXPECT_EQ(values.mirrors.TemplateMarginLeft, 40);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPages")]);
    EXPECT_FALSE(controls.checks[QStringLiteral("cbProtect")]);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPassiveMode")]);
    EXPECT_EQ(controls.items[QStringLiteral("cbMultipleFrames")], 1);
    EXPECT_EQ(controls.items[QStringLiteral("rgWatermarkOrientation")], 3);
    EXPECT_EQ(controls.texts[QStringLiteral("edMetaDesc")], defaultMetaDescription());
    EXPECT_EQ(controls.texts[QStringLiteral("cbFrameName")], QStringLiteral("_parent"));
    EXPECT_EQ(values.mirrors.OutputFolder, QStringLiteral("/prog/Projects/"));
    EXPECT_EQ(controls.folderSeen, values.mirrors.OutputFolder);
    EXPECT_EQ(values.mirrors.LabelBgColor, 0xFF0000);
    EXPECT_EQ(values.mirrors.TitleFontSize, 18);
    EXPECT_EQ(controls.texts[QStringLiteral("edTitleFontSize")], QStringLiteral("18"));
    EXPECT_TRUE(values.mirrors.EnableBgColor);
    EXPECT_EQ(values.mirrors.CompressionRatio, 90);
    EXPECT_FALSE(controls.enabled[QStringLiteral("edCompression")]);
    EXPECT_FALSE(controls.enabled[QStringLiteral("edRemotePhotoWidth")]);
}

// Ticks follow different rules: Shadow and EnableBgColor are ticked only by 1, and PhotoBorder by
// anything but 0. The lower-case section and key names of substitutions still match.
TEST_F(ConfigFile, TickRules)
{
    file.set("Appearance", "Shadow", "2");        // ticked only by 1
    file.set("Appearance", "PhotoBorder", "2");   // ticked by anything but 0
    file.set("Appearance", "PageNumbers", "yes"); // not a number: default 1
    file.set("Appearance", "EnableBgColor", "2");
    file.set("generate options", "substitutions", "0x1");
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    EXPECT_FALSE(controls.checks[QStringLiteral("cbShadow")]);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPhotoBorder")]);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPages")]);
    EXPECT_FALSE(values.mirrors.EnableBgColor);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbUnderscore")]);
}

// A template read (full false) leaves album-only controls such as edLink as they were and clears
// cbFadeIn. It puts the margin into edLeft but leaves TemplateMarginLeft alone, while a full read
// does the reverse.
TEST_F(ConfigFile, TemplateReadKeepsAlbumOnlyKeysAndSplitsMargins)
{
    controls.texts[QStringLiteral("edLink")] = QStringLiteral("mine");
    controls.checks[QStringLiteral("cbFadeIn")] = true;
    values.mirrors.TemplateMarginLeft = 7;
    file.set("Appearance", "HTMLLink", "theirs");
    file.set("Size", "Left", "12");
    ReadConfigFile(file, false, controls, values.files, values.mirrors);
    EXPECT_EQ(controls.texts[QStringLiteral("edLink")], QStringLiteral("mine"));
    EXPECT_FALSE(controls.checks[QStringLiteral("cbFadeIn")]); // templates have no FadeIn
    EXPECT_EQ(controls.texts[QStringLiteral("edLeft")], QStringLiteral("12"));
    EXPECT_EQ(values.mirrors.TemplateMarginLeft, 7);

    controls.texts[QStringLiteral("edLeft")] = QStringLiteral("1");
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    EXPECT_EQ(values.mirrors.TemplateMarginLeft, 12);
    EXPECT_EQ(controls.texts[QStringLiteral("edLeft")], QStringLiteral("1"));
}

// A key that is not a number throws core::ConvertError with the text quoted. ThumbWidth has
// already reached its mirror, and edSpacingRows keeps the text it had before.
TEST_F(ConfigFile, LayoutKeyNotANumberStopsTheRead)
{
    file.set("Size", "ThumbWidth", "120");
    file.set("Size", "ThumbHeight", "tall");
    controls.texts[QStringLiteral("edSpacingRows")] = QStringLiteral("3");
    try {
        ReadConfigFile(file, true, controls, values.files, values.mirrors);
        FAIL() << "no error";
    } catch (const core::ConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'tall' is not a valid integer value"));
    }
    EXPECT_EQ(values.mirrors.ThumbWidth, 120);
    EXPECT_EQ(controls.texts[QStringLiteral("edSpacingRows")], QStringLiteral("3"));
}

// A number the preferences dialog would not take is held to the dialog's rule as it is read, and
// each change is named: sizes go to the nearest limit, counts to 2, a photo size that is not a
// whole number to its default.
TEST_F(ConfigFile, NumbersAreHeldToThePreferencesRules)
{
    using PV = SettingsMirrors;
    // Each row stores one bad value and gives the control text, and the mirror if any, it must be
    // held to. Rows with templateKey run twice, as a full read and as a template read.
    const struct
    {
        const char *section, *key, *stored;
        const char *control, *held;
        int PV::*mirror;  // nullptr: the key has none
        bool templateKey; // read by a template read too
    } cases[] = {
        {"Size", "ThumbWidth", "40000", "edThumbWidth", "1000", &PV::ThumbWidth, true},
        {"Size", "ThumbHeight", "0", "edThumbHeight", "1", &PV::ThumbHeight, true},
        {"Size", "SpacingCols", "-3", "edSpacingCols", "0", &PV::SpacingCols, true},
        {"Size", "SpacingRows", "0x7FFFFFFF", "edSpacingRows", "500", &PV::SpacingRows, true},
        {"Size", "Thumbnails Per Row", "65536", "edThumbsPerRow", "2", &PV::ThumbsPerRow, true},
        {"Size", "Rows Per Page", "0", "edRowsPerPage", "2", &PV::RowsPerPage, true},
        {"Appearance", "LabelHeight", "5000", "edLabelHeight", "200", &PV::LabelHeight, true},
        {"FTP Appearance", "New Photo Width", "60000", "edRemotePhotoWidth", "10000", nullptr, false},
        {"FTP Appearance", "New Photo Height", "wide", "edRemotePhotoHeight", "400", nullptr, false},
        {"FTP Appearance", "Resize Percentage", "100000", "edPhotoResizePercentage", "1000", nullptr, false},
        {"FTP Appearance", "Compression Ratio", "500", "edCompression", "100", &PV::CompressionRatio, false},
    };
    for (const auto &c : cases) {
        for (const bool full : {true, false}) {
            // Keys that only a full read loads are skipped in the template pass.
            if (!full && !c.templateKey)
                continue;
            SCOPED_TRACE(std::string(c.key) + (full ? " full" : " template"));
            MemoryFile one;
            MemoryControls shown;
            ProgramValues read;
            one.set(c.section, c.key, c.stored);
            // Each change is listed as key=stored (now held). For example, ThumbWidth 40000 gives
            // "ThumbWidth=40000 (now 1000)".
            const QStringList changed = ReadConfigFile(one, full, shown, read.files, read.mirrors);
            EXPECT_EQ(shown.texts[QLatin1String(c.control)], QLatin1String(c.held));
            if (c.mirror) {
                // Mirrors are ints, so the held text is converted before comparing.
                EXPECT_EQ(read.mirrors.*c.mirror, QByteArray(c.held).toInt());
            }
            EXPECT_EQ(changed,
                      QStringList(QStringLiteral("%1=%2 (now %3)")
                                      .arg(QLatin1String(c.key), QLatin1String(c.stored), QLatin1String(c.held))));
        }
    }

    // The limits themselves stand, and nothing is named.
    for (const auto &[section, key, stored] : {std::tuple{"Size", "ThumbWidth", "1000"},
                                               {"Size", "Thumbnails Per Row", "100"},
                                               {"Size", "SpacingRows", "0"},
                                               {"FTP Appearance", "New Photo Width", "10000"},
                                               {"FTP Appearance", "Resize Percentage", "1"},
                                               {"FTP Appearance", "Compression Ratio", "0"}})
        file.set(section, key, stored);
    // Values that lie exactly on a limit are kept, and the change list stays empty.
    EXPECT_TRUE(ReadConfigFile(file, true, controls, values.files, values.mirrors).isEmpty());
    EXPECT_EQ(values.mirrors.ThumbWidth, 1000);
    EXPECT_EQ(controls.texts[QStringLiteral("edPhotoResizePercentage")], QStringLiteral("1"));
}

// ButtonType 5 sets the pictures to NAVBUTS/5Next.gif and the like under the program folder. A
// type of 0 sets the selection to 0 but leaves the pictures of the earlier read, and 10 gives
// index.gif without a number.
TEST_F(ConfigFile, ButtonTypeSetsThePictures)
{
    file.set("Appearance", "ButtonType", "5");
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    EXPECT_EQ(values.mirrors.ButtonNextImage, QStringLiteral("/prog/NAVBUTS/5Next.gif"));
    EXPECT_EQ(values.mirrors.ButtonHomeImage, QStringLiteral("/prog/NAVBUTS/5Home.gif"));
    file.set("Appearance", "ButtonType", "0");
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    EXPECT_EQ(controls.items[QStringLiteral("cbButtonSelection")], 0);
    EXPECT_EQ(values.mirrors.ButtonPrevImage, QStringLiteral("/prog/NAVBUTS/5Prev.gif"));
    file.set("Appearance", "ButtonType", "10");
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    EXPECT_EQ(values.mirrors.ButtonIndexImage, QStringLiteral("/prog/NAVBUTS/index.gif"));
}

TEST_F(ConfigFile, WriteFollowsTheTable)
{
    // The empty read fills every control with its default, so the writer has a valid value for
    // each key.
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    controls.items[QStringLiteral("cbMultipleFrames")] = 0;
    MemoryFile out;
    WriteConfigFile(out, controls, values.mirrors);
    // Exactly 82 keys are written, from Left to Soft Edge. MultiWindow is written as 1 while
    // cbMultipleFrames is 0, so the stored value is not the item index itself.
    ASSERT_EQ(out.written.size(), 82);
    EXPECT_EQ(out.written.first(), QStringLiteral("Left"));
    EXPECT_EQ(out.written.last(), QStringLiteral("Soft Edge"));
    EXPECT_EQ(out.values[MemoryFile::id(QStringLiteral("Appearance"), QStringLiteral("MultiWindow"))],
              QStringLiteral("1"));
    EXPECT_EQ(out.values[MemoryFile::id(QStringLiteral("Program"), QStringLiteral("Version"))], QStringLiteral("3.03"));
    EXPECT_EQ(out.values[MemoryFile::id(QStringLiteral("Appearance"), QStringLiteral("BgColor"))],
              QStringLiteral("16777215"));
}

// The empty font size throws before any key reaches the file, so written stays empty.
TEST_F(ConfigFile, WriteStoppedByABadNumberWritesNothing)
{
    ReadConfigFile(file, true, controls, values.files, values.mirrors);
    controls.texts[QStringLiteral("edThumbFontSize")] = QString();
    MemoryFile out;
    EXPECT_THROW(WriteConfigFile(out, controls, values.mirrors), core::ConvertError);
    EXPECT_TRUE(out.written.isEmpty());
}

// Each step of readOrder must name a key that findSettingKey knows.
TEST_F(ConfigFile, EveryReadStepNamesAKey)
{
    for (const ReadStep &step : readOrder())
        EXPECT_NE(findSettingKey(QString::fromLatin1(step.key)), nullptr) << step.key;
}

TEST_F(ConfigFile, LongPathIsRefused)
{
    // A path of 255 characters passes, and one of 256 throws core::Error.
    EXPECT_NO_THROW(CheckSettingsPath(QString(255, u'a')));
    EXPECT_THROW(CheckSettingsPath(QString(256, u'a')), core::Error);
}

} // namespace
