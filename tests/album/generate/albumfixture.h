#pragma once

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatejob.h"
#include "album/generate/generatesettings.h"
#include "album/generate/indexthumbnails.h"
#include "album/render/photorenderer.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A small album in a temporary folder: a program folder with a template
// picture and navigation pictures, a photos folder, an output folder, the
// program values and settings of a fresh album, and a generator over them
// with the real renderer.
class AlbumFixture
{
public:
    AlbumFixture();

    QString root() const { return m_dir.path() + QLatin1Char('/'); }
    QString programFolder() const { return root() + QStringLiteral("program/"); }
    QString photosFolder() const { return root() + QStringLiteral("photos/"); }
    QString outputFolder() const { return root() + QStringLiteral("out/"); }

    // A JPEG photo (a BMP one when name ends in .bmp) of w x h in the photos
    // folder (or folder), added to the album.
    document::FileStorage &addPhoto(const QString &name, int w = 96, int h = 64, const QString &folder = {});
    void setOutputFolder(const QString &folder);
    // Picks the template "Frame" (500 x 400, white page areas).
    void useTemplate();

    generate::GenerateJob::Outcome generate();

    QStringList pages() const; // file names of the .htm pages in the output folder
    QByteArray read(const QString &name) const;

    QTemporaryDir m_dir;
    document::ProgramValues values;
    document::PhotoList photos;
    generate::GenerateSettings settings;
    generate::IndexThumbnails pictures;
    std::unique_ptr<generate::GenerateJob> generator;
    generate::GenerateHooks hooks; // the render hook is bound by generate()
    // The photos' render settings; generate() fills in the folders and naming.
    render::RenderSettings render;
    // The last run's report, and its messages: those for error.log, and the other boxes.
    generate::GenerateReport report;
    QStringList logged;
    QStringList boxes;
    QStringList statuses; // lblGenerate texts
    int processEventsCalls = 0;
    std::function<void()> onProcessEvents;
};

// Every HREF, SRC, list entry, script target and refresh target of a page
// that names a file (not a web address), percent-decoded.
QStringList LinkedFiles(const QByteArray &page);
