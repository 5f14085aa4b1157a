/*
 * Checks ReadGenerateSettings against the real main and preferences forms through
 * FormSettingsControls. Reading a fresh album must find every control it asks for and give
 * template index 0, font Arial and theme 0.
 */
#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"
#include "album/ui/formsettingscontrols.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmmain.h"
#include "platform/ui/scripteddialogs.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace albumui;
using namespace document;
using namespace generate;

namespace {

// Machine settings with nothing stored that discard every write, so the main form starts with no
// saved settings.
class MemoryMachine : public MachineSettings
{
public:
    std::optional<QString> value(const QString &) const override { return std::nullopt; }
    bool exists(const QString &) const override { return false; }
    void write(const QString &, const QString &) override {}
};

// Every control generation reads exists on the forms under its given name,
// and a fresh album reads as the settings' own defaults say.
TEST(GenerateSettingsFromForms, EveryControlIsFoundOnTheForms)
{
    ui::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    ProgramValues values;
    MemoryMachine machine;
    TfrmMain main(values, dir.path() + QLatin1Char('/'), machine);
    TfrmCatalogPref preferences(values.files, values.mirrors);
    FormSettingsControls controls(&preferences, &main);

    GenerateSettings settings;
    // Any exception from the read fails the test here, before the defaults are checked.
    ASSERT_NO_THROW(settings = ReadGenerateSettings(controls));
    EXPECT_EQ(settings.PhotoAlbumIndex, 0);
    EXPECT_EQ(settings.Fonts, QStringLiteral("Arial"));
    EXPECT_EQ(settings.StyleTheme, 0);
}

} // namespace
