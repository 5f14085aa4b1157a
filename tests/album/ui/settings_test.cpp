/*
 * Tests the settings key table against the preference and main forms, and the reading and writing
 * of configuration files. One test changes every key through its control or mirror, writes a file,
 * reads it into new forms and writes again, and expects the two files to be byte for byte the
 * same. Other tests check that a template read leaves some controls alone, that an overlong path
 * throws on both read and write, and what the preference pages hold when they are first created.
 */
#include "formfixture.h"

#include "album/document/settingranges.h"
#include "album/document/settingskeys.h"
#include "album/ui/formsettingscontrols.h"
#include "tests/support/testfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

using namespace albumui;
using namespace document;
using testsupport::readBytes;

namespace {

// Each test starts with the forms created and shown.
class Settings : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        startAndShow();
    }
};

// Rows without a control are skipped. Each remaining control is looked up by object name on the
// main window or on the preferences form, as its row says.
TEST_F(Settings, EveryKeyHasItsControlOnItsForm)
{
    for (const SettingKey &row : settingKeys()) {
        if (!row.control)
            continue;
        QWidget *form = row.onMainWindow ? static_cast<QWidget *>(frmMain) : frmCatalogPref;
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(row.control)), nullptr) << row.control;
    }
}

// Gives every written key a value other than the one it has, through the
// same controls the reader fills.
void changeEverySetting(SettingsControls &c, ProgramValues &v)
{
    // n counts rows from 1, so each key gets a different value and two keys cannot trade values
    // without the round trip showing it.
    int n = 0;
    for (const SettingKey &row : settingKeys()) {
        ++n;
        const QString name = row.control ? QString::fromLatin1(row.control) : QString();
        // A number edit takes a number its rule allows, so that the reader keeps it.
        if (const NumberRule *rule = NumberRuleOf(name)) {
            // Taking low + n and capping it at high keeps the value inside the rule. For example,
            // low 1 and high 5 at row 9 gives 5.
            c.setText(name, QString::number(std::min(rule->range.high, rule->range.low + n)));
            continue;
        }
        switch (row.form) {
        // The text includes a non-ASCII letter, so the written file has to carry it through
        // unchanged.
        case KeyForm::Text: c.setText(name, QStringLiteral("text %1 ü").arg(n)); break;
        case KeyForm::LayoutNumber:
        case KeyForm::Margin:
        case KeyForm::EditNumber: c.setText(name, QString::number(20 + n)); break;
        case KeyForm::Check: c.setChecked(name, !c.isChecked(name)); break;
        case KeyForm::ItemIndex: c.setItemIndex(name, c.itemIndex(name) == 1 ? 0 : 1); break;
        // 1 - index swaps 0 and 1, so this form expects a two-item list.
        case KeyForm::MultiWindow: c.setItemIndex(name, 1 - c.itemIndex(name)); break;
        // Index 7 shows up after the read as the "7Next.gif" button path.
        case KeyForm::ButtonType: c.setItemIndex(name, 7); break;
        // A mirror-only key has no control, so it is changed in the values through its pointer to
        // member.
        case KeyForm::MirrorNumber: v.mirrors.*row.intMirror = 1000 + n; break;
        default: break;
        }
    }
}

TEST_F(Settings, TemplateRoundTripGivesBackEveryControlAndMirror)
{
    FormSettingsControls controls(frmCatalogPref, frmMain);
    changeEverySetting(controls, *values);
    const QString first = folder + QLatin1String("ALBUMS/TRIP.CFG");
    const QString second = folder + QLatin1String("again.cfg");
    QDir().mkpath(folder + QLatin1String("ALBUMS"));
    frmMain->WriteConfigFile(first);
    // The values are copied here, so the mirror numbers can be compared after the forms are
    // rebuilt.
    const ProgramValues written = *values;

    // Fresh forms hold other values. A template read gives back the margin
    // edits, a full read everything else.
    DestroyForms();
    startAndShow();
    // Read as a template (false) and then in full (true); together they must restore every setting
    // before the second write.
    frmMain->ReadConfigFile(first, false);
    frmMain->ReadConfigFile(first, true);
    frmMain->WriteConfigFile(second);
    EXPECT_EQ(readBytes(second), readBytes(first));

    const auto number = [](QLineEdit *e) { return e->text().toInt(); };
    // 80 is what new forms show, so a different value shows the thumbnail width came from the
    // file.
    EXPECT_NE(frmCatalogPref->edThumbWidth->text(), QStringLiteral("80"));
    EXPECT_EQ(values->mirrors.ThumbWidth, number(frmCatalogPref->edThumbWidth));
    EXPECT_EQ(values->mirrors.SpacingCols, number(frmCatalogPref->edSpacingCols));
    EXPECT_EQ(values->mirrors.RowsPerPage, number(frmCatalogPref->edRowsPerPage));
    EXPECT_EQ(values->mirrors.LabelFontSize, number(frmCatalogPref->edThumbFontSize));
    EXPECT_EQ(values->mirrors.TitleFontSize, number(frmCatalogPref->edTitleFontSize));
    EXPECT_EQ(values->mirrors.LabelHeight, number(frmCatalogPref->edLabelHeight));
    EXPECT_EQ(values->mirrors.TemplateMarginBottom, number(frmCatalogPref->edBottom));
    EXPECT_EQ(values->mirrors.CompressionRatio, number(frmCatalogPref->edCompression));
    EXPECT_EQ(values->mirrors.CompressJPEG, frmCatalogPref->cbCompressJPEG->isChecked());
    EXPECT_EQ(values->mirrors.StyleSheetFile, frmCatalogPref->edStyleSheet->text());
    for (const SettingKey &row : settingKeys()) {
        if (row.form == KeyForm::MirrorNumber) {
            EXPECT_EQ(values->mirrors.*row.intMirror, written.mirrors.*row.intMirror) << row.key;
        }
    }
    EXPECT_EQ(values->mirrors.ButtonNextImage, folder + QLatin1String("NAVBUTS/7Next.gif"));
}

// Writes a file with thumbnail width 123, then changes the thumbnail width and refresh edits. A
// template read puts back 123 but keeps the refresh edit's 9.
TEST_F(Settings, TemplateReadLeavesAlbumOnlyControls)
{
    const QString cfg = folder + QLatin1String("t.cfg");
    frmCatalogPref->edLink->setText(QStringLiteral("http://mine.example"));
    frmCatalogPref->edThumbWidth->setText(QStringLiteral("123"));
    frmMain->WriteConfigFile(cfg);
    frmCatalogPref->edThumbWidth->setText(QStringLiteral("5"));
    frmCatalogPref->edRefresh->setText(QStringLiteral("9"));
    frmMain->ReadConfigFile(cfg, false);
    EXPECT_EQ(frmCatalogPref->edThumbWidth->text(), QStringLiteral("123"));
    EXPECT_EQ(frmCatalogPref->edRefresh->text(), QStringLiteral("9"));
    EXPECT_EQ(frmCatalogPref->edLink->text(), QStringLiteral("http://mine.example"));
}

TEST_F(Settings, PathOverTheLimitIsRefused)
{
    // A 300-character file name goes over the path limit, and both writing and reading must throw
    // rather than touch the file.
    const QString longPath = folder + QString(300, u'x') + QLatin1String(".cfg");
    EXPECT_THROW(frmMain->WriteConfigFile(longPath), std::exception);
    EXPECT_THROW(frmMain->ReadConfigFile(longPath, true), std::exception);
}

TEST_F(Settings, PreferencesPagesAndCreationValues)
{
    // The forms are rebuilt with start() only, so the checks below see the preferences as they are
    // at creation, before the first show loads an album.
    DestroyForms();
    start(); // before the first show loads the basic album
    const QStringList tabs = {
        "&Thumbnail Settings", "&Index Pages",          "&Photo Album Pages", "&Navigation Buttons", "&Slide Show",
        "&Index Page Links",   "Style Sheet/&Keywords", "Resize Photos",      "&Watermark",          "&Fonts",
        "Miscellaneous"};
    // Tab count and titles are compared in order, and the first tab must be the current one.
    ASSERT_EQ(frmCatalogPref->PageControl1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(frmCatalogPref->PageControl1->tabText(i), tabs[i]);
    EXPECT_EQ(frmCatalogPref->PageControl1->currentWidget(), frmCatalogPref->TabSheet1);
    EXPECT_EQ(frmCatalogPref->edRowsPerPage->text(), QStringLiteral("10"));
    EXPECT_EQ(frmCatalogPref->edThumbsPerRow->text(), QStringLiteral("8"));
    EXPECT_EQ(frmCatalogPref->edTitleFontSize->text(), QStringLiteral("12"));
    EXPECT_EQ(frmCatalogPref->cbFrameName->currentText(), QStringLiteral("_self"));
    EXPECT_EQ(frmCatalogPref->cbFonts->currentText(), QStringLiteral("Arial"));
    EXPECT_FALSE(frmCatalogPref->edLeft->isEnabled());
    EXPECT_FALSE(frmCatalogPref->cbResample->isEnabled());
    EXPECT_TRUE(frmCatalogPref->cbButtonize->isChecked());
    EXPECT_FALSE(frmCatalogPref->cbPages->isChecked());
    EXPECT_EQ(frmCatalogPref->windowTitle(), QStringLiteral("Preferences"));
}

} // namespace
