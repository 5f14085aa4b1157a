/*
 * Test fixtures for the program's forms. MemoryMachineSettings keeps per-machine settings in a
 * map, with switches that make checked batch writes fail. FormFixture gives each test a fresh
 * temporary folder, in-memory machine settings and scripted dialogs. start or startAndShow then
 * builds the forms over them. values is owned here and passed by reference to CreateForms;
 * TearDown destroys the forms before the fixture's members are destroyed.
 */
#pragma once

#include "album/document/photolist.h"
#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "album/ui/forms.h"
#include "album/ui/configurepage.h"
#include "album/ui/generatepage.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/uploadpage.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmmain.h"
#include "album/ui/tfrmnewcatalog.h"
#include "platform/ui/scripteddialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Per-machine settings held in memory.
class MemoryMachineSettings : public document::MachineSettings
{
public:
    std::optional<QString> value(const QString &name) const override
    {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<QString>(*it);
    }
    bool exists(const QString &name) const override { return values.contains(name); }
    void write(const QString &name, const QString &value) override { values.insert(name, value); }
    // Stores all or nothing, as the program's hive does.
    bool writeAllChecked(const QList<std::pair<QString, QString>> &settings, QString *error) override
    {
        // A batch fails if every write fails or if it is larger than the countdown left. With
        // writesBeforeFailure 3, a batch of 2 succeeds and leaves 1. The next batch of 2 fails,
        // stores nothing and leaves 0.
        const bool fails = failWrites || (writesBeforeFailure >= 0 && writesBeforeFailure < settings.size());
        if (writesBeforeFailure >= 0)
            writesBeforeFailure = std::max<qsizetype>(0, writesBeforeFailure - settings.size());
        if (fails) {
            *error = QStringLiteral("Access denied");
            return false;
        }
        // Values are stored only after the check passes, so a failed batch changes nothing.
        for (const auto &[name, value] : settings)
            write(name, value);
        return true;
    }

    QMap<QString, QString> values;
    bool failWrites = false;
    // Values stored before every write fails; -1: no limit.
    qsizetype writesBeforeFailure = -1;
};

// The program's forms over an empty program folder in a temporary directory,
// with scripted message boxes.
class FormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets file names be appended to folder directly.
        folder = dir.path() + QLatin1Char('/');
    }
    void TearDown() override { albumui::DestroyForms(); }

    void start()
    {
        values = std::make_unique<document::ProgramValues>();
        albumui::CreateForms(*values, folder, machine);
    }
    void startAndShow()
    {
        start();
        albumui::frmMain->FormShow();
    }
    // Copies the program folder as shipped into folder; false if a file cannot be copied.
    bool copyShippedProgramFolder()
    {
        const QString shipped = QStringLiteral(TEST_SOURCE_DIR "/../../../resources/album");
        // Every file in every subfolder is copied, keeping its path relative to the shipped
        // folder. QFile::copy does not overwrite, so this suits a fresh folder only.
        QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = folder + QDir(shipped).relativeFilePath(from);
            QDir().mkpath(QFileInfo(to).path());
            if (!QFile::copy(from, to))
                return false;
        }
        return true;
    }
    void addPhoto(const QString &name)
    {
        // Only a record is made; the file itself is not created.
        albumui::frmMain->Photos->append(name, document::PhotoList::makeRecord(folder + name));
    }
    // The new-album dialog's handler: types name and presses OK.
    static ui::ScriptedDialogs::ModalHandler typeAndPressOK(const QString &name)
    {
        // name is captured by value so the handler outlives the caller's string. The cast assumes
        // the handler is queued for the new-album dialog.
        return [name](QDialog &dialog) {
            auto &form = static_cast<albumui::TfrmNewCatalog &>(dialog);
            form.edCatalogName->setText(name);
            form.btnOK->click();
            return form.result();
        };
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString folder;
    MemoryMachineSettings machine;
    std::unique_ptr<document::ProgramValues> values;
    ui::ScriptedDialogs dialogs;
};
