#include "album/document/configfile.h"
#include "album/document/settingskeys.h"
#include "memorycontrols.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace core;
using namespace document;

namespace {

// A settings file held in memory, names matched without regard to case.
class MemoryFile : public SettingsFile
{
public:
    QString readString(const QString &section, const QString &key, const QString &defaultValue) override
    {
        return values.value(id(section, key), defaultValue);
    }
    int readInteger(const QString &section, const QString &key, int defaultValue) override
    {
        const auto text = values.find(id(section, key));
        if (text == values.end())
            return defaultValue;
        return core::parseInt(*text).value_or(defaultValue);
    }
    void writeString(const QString &section, const QString &key, const QString &value) override
    {
        values.insert(id(section, key), value);
        written.append(key);
    }
    void set(const char *section, const char *key, const char *value)
    {
        values.insert(id(QString::fromLatin1(section), QString::fromLatin1(key)), QString::fromLatin1(value));
    }
    static QString id(const QString &section, const QString &key) { return (section + u'|' + key).toLower(); }

    QMap<QString, QString> values;
    QStringList written;
};

class ConfigFile : public ::testing::Test
{
protected:
    ConfigFile() { values.ProgramFolder = QStringLiteral("/prog/"); }
    MemoryFile file;
    MemoryControls controls;
    ProgramValues values;
};

TEST_F(ConfigFile, EmptyFileGivesEveryDefault)
{
    ReadConfigFile(file, true, controls, values);
    EXPECT_EQ(controls.texts[QStringLiteral("edThumbWidth")], QStringLiteral("80"));
    EXPECT_EQ(values.ThumbWidth, 80);
    EXPECT_EQ(values.ThumbsPerRow, 4);
    EXPECT_EQ(values.TemplateMarginLeft, 40);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPages")]);
    EXPECT_FALSE(controls.checks[QStringLiteral("cbProtect")]);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPassiveMode")]);
    EXPECT_EQ(controls.items[QStringLiteral("cbMultipleFrames")], 1);
    EXPECT_EQ(controls.items[QStringLiteral("rgWatermarkOrientation")], 3);
    EXPECT_EQ(controls.texts[QStringLiteral("edMetaDesc")], defaultMetaDescription());
    EXPECT_EQ(controls.texts[QStringLiteral("cbFrameName")], QStringLiteral("_parent"));
    EXPECT_EQ(values.OutputFolder, QStringLiteral("/prog/Projects/"));
    EXPECT_EQ(controls.folderSeen, values.OutputFolder);
    EXPECT_EQ(values.LabelBgColor, 0xFF0000);
    EXPECT_EQ(values.TitleFontSize, 18);
    EXPECT_EQ(controls.texts[QStringLiteral("edTitleFontSize")], QStringLiteral("18"));
    EXPECT_TRUE(values.EnableBgColor);
    EXPECT_EQ(values.CompressionRatio, 90);
    EXPECT_FALSE(controls.enabled[QStringLiteral("edCompression")]);
    EXPECT_FALSE(controls.enabled[QStringLiteral("edRemotePhotoWidth")]);
}

TEST_F(ConfigFile, TickRules)
{
    file.set("Appearance", "Shadow", "2");        // ticked only by 1
    file.set("Appearance", "PhotoBorder", "2");   // ticked by anything but 0
    file.set("Appearance", "PageNumbers", "yes"); // not a number: default 1
    file.set("Appearance", "EnableBgColor", "2");
    file.set("generate options", "substitutions", "0x1");
    ReadConfigFile(file, true, controls, values);
    EXPECT_FALSE(controls.checks[QStringLiteral("cbShadow")]);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPhotoBorder")]);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbPages")]);
    EXPECT_FALSE(values.EnableBgColor);
    EXPECT_TRUE(controls.checks[QStringLiteral("cbUnderscore")]);
}

TEST_F(ConfigFile, TemplateReadKeepsAlbumOnlyKeysAndSplitsMargins)
{
    controls.texts[QStringLiteral("edLink")] = QStringLiteral("mine");
    controls.checks[QStringLiteral("cbFadeIn")] = true;
    values.TemplateMarginLeft = 7;
    file.set("Appearance", "HTMLLink", "theirs");
    file.set("Size", "Left", "12");
    ReadConfigFile(file, false, controls, values);
    EXPECT_EQ(controls.texts[QStringLiteral("edLink")], QStringLiteral("mine"));
    EXPECT_FALSE(controls.checks[QStringLiteral("cbFadeIn")]); // templates have no FadeIn
    EXPECT_EQ(controls.texts[QStringLiteral("edLeft")], QStringLiteral("12"));
    EXPECT_EQ(values.TemplateMarginLeft, 7);

    controls.texts[QStringLiteral("edLeft")] = QStringLiteral("1");
    ReadConfigFile(file, true, controls, values);
    EXPECT_EQ(values.TemplateMarginLeft, 12);
    EXPECT_EQ(controls.texts[QStringLiteral("edLeft")], QStringLiteral("1"));
}

TEST_F(ConfigFile, LayoutKeyNotANumberStopsTheRead)
{
    file.set("Size", "ThumbWidth", "120");
    file.set("Size", "ThumbHeight", "tall");
    controls.texts[QStringLiteral("edSpacingRows")] = QStringLiteral("3");
    try {
        ReadConfigFile(file, true, controls, values);
        FAIL() << "no error";
    } catch (const core::ConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'tall' is not a valid integer value"));
    }
    EXPECT_EQ(values.ThumbWidth, 120);
    EXPECT_EQ(controls.texts[QStringLiteral("edSpacingRows")], QStringLiteral("3"));
}

TEST_F(ConfigFile, ButtonTypeSetsThePictures)
{
    file.set("Appearance", "ButtonType", "5");
    ReadConfigFile(file, true, controls, values);
    EXPECT_EQ(values.ButtonNextImage, QStringLiteral("/prog/NAVBUTS/5Next.gif"));
    EXPECT_EQ(values.ButtonHomeImage, QStringLiteral("/prog/NAVBUTS/5Home.gif"));
    file.set("Appearance", "ButtonType", "0");
    ReadConfigFile(file, true, controls, values);
    EXPECT_EQ(controls.items[QStringLiteral("cbButtonSelection")], 0);
    EXPECT_EQ(values.ButtonPrevImage, QStringLiteral("/prog/NAVBUTS/5Prev.gif"));
    file.set("Appearance", "ButtonType", "10");
    ReadConfigFile(file, true, controls, values);
    EXPECT_EQ(values.ButtonIndexImage, QStringLiteral("/prog/NAVBUTS/index.gif"));
}

TEST_F(ConfigFile, WriteFollowsTheTable)
{
    ReadConfigFile(file, true, controls, values);
    controls.items[QStringLiteral("cbMultipleFrames")] = 0;
    MemoryFile out;
    WriteConfigFile(out, controls, values);
    ASSERT_EQ(out.written.size(), 82);
    EXPECT_EQ(out.written.first(), QStringLiteral("Left"));
    EXPECT_EQ(out.written.last(), QStringLiteral("Soft Edge"));
    EXPECT_EQ(out.values[MemoryFile::id(QStringLiteral("Appearance"), QStringLiteral("MultiWindow"))],
              QStringLiteral("1"));
    EXPECT_EQ(out.values[MemoryFile::id(QStringLiteral("Program"), QStringLiteral("Version"))], QStringLiteral("3.03"));
    EXPECT_EQ(out.values[MemoryFile::id(QStringLiteral("Appearance"), QStringLiteral("BgColor"))],
              QStringLiteral("16777215"));
}

TEST_F(ConfigFile, WriteStoppedByABadNumberWritesNothing)
{
    ReadConfigFile(file, true, controls, values);
    controls.texts[QStringLiteral("edThumbFontSize")] = QString();
    MemoryFile out;
    EXPECT_THROW(WriteConfigFile(out, controls, values), core::ConvertError);
    EXPECT_TRUE(out.written.isEmpty());
}

TEST_F(ConfigFile, EveryReadStepNamesAKey)
{
    for (const ReadStep &step : readOrder())
        EXPECT_NE(findSettingKey(QString::fromLatin1(step.key)), nullptr) << step.key;
}

TEST_F(ConfigFile, LongPathIsRefused)
{
    EXPECT_NO_THROW(CheckSettingsPath(QString(255, u'a')));
    EXPECT_THROW(CheckSettingsPath(QString(256, u'a')), core::Error);
}

} // namespace
