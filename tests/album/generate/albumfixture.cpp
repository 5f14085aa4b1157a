/*
 * Builds a small album in a temporary folder for generator tests. The constructor writes a
 * template frame and six navigation pictures, fills the values and settings with a two-by-two
 * layout, and creates a GenerateJob whose hooks record status texts and processEvents calls. Tests
 * add photos with addPhoto, may call useTemplate or setOutputFolder, then run generate. That binds
 * the real renderer to the current photos and splits the report's messages into logged and boxes.
 * pages, read and LinkedFiles inspect the output.
 */
#include "albumfixture.h"

#include "album/generate/photorenderhook.h"
#include "album/render/photorenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

using namespace document;
using namespace generate;

namespace {

// Draws a dark green rectangle over the centre half, so each picture is not one flat colour: 96 x
// 64 gives a 48 x 32 rectangle at 24, 16.
void savePicture(const QString &path, int w, int h, QColor colour, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(w / 4, h / 4, w / 2, h / 2, Qt::darkGreen);
    painter.end();
    image.save(path, format, 90);
}

} // namespace

AlbumFixture::AlbumFixture()
{
    // KEEP_GENERATED_ALBUMS=1 leaves each album on disk for a look in a browser.
    if (qEnvironmentVariableIsSet("KEEP_GENERATED_ALBUMS")) {
        m_dir.setAutoRemove(false);
        std::printf("album kept in %s\n", qPrintable(m_dir.path()));
    }
    // The folders are made first, since QImage::save does not create them.
    QDir().mkpath(programFolder() + QStringLiteral("ALBUMS"));
    QDir().mkpath(programFolder() + QStringLiteral("NAVBUTS"));
    QDir().mkpath(photosFolder());
    QDir().mkpath(outputFolder());

    // The template: a frame with two white page areas.
    QImage frame(500, 400, QImage::Format_RGB32);
    frame.fill(qRgb(120, 80, 40));
    QPainter painter(&frame);
    // Two 225 x 360 page areas, at x 20 and x 255, leave a 20-pixel border and a 10-pixel gap
    // between them (245 to 255).
    painter.fillRect(20, 20, 225, 360, Qt::white);
    painter.fillRect(255, 20, 225, 360, Qt::white);
    painter.end();
    frame.save(programFolder() + QStringLiteral("ALBUMS/Frame.bmp"), "BMP");

    // These build navhome.png through navspeaker.png, the files the Nav and Speaker image values
    // below name.
    const char *nav[] = {"home", "first", "prev", "next", "last", "speaker"};
    for (const char *name : nav)
        savePicture(programFolder() + QStringLiteral("NAVBUTS/nav%1.png").arg(QLatin1String(name)), 24, 24, Qt::gray,
                    "PNG");

    values.files.ProgramFolder = programFolder();
    values.mirrors.ThumbWidth = 80;
    values.mirrors.ThumbHeight = 80;
    values.mirrors.SpacingRows = 15;
    values.mirrors.SpacingCols = 15;
    values.mirrors.ThumbsPerRow = 2;
    values.mirrors.RowsPerPage = 2;
    values.mirrors.LabelHeight = 15;
    values.mirrors.LabelFontSize = 8;
    values.mirrors.BgColor = 0xFFFFFF;
    values.mirrors.LabelBgColor = 0xFF0000;
    values.mirrors.LabelTextColor = 0xFFFFFF;
    values.mirrors.ThumbBgColor = 0xFFFFFF;
    values.mirrors.WebBgColor = 0xFFFFFF;
    values.mirrors.LinkColor = 0xFFFFFF;
    values.mirrors.WebPhotoBgColor = 0xFFFFFF;
    values.mirrors.AlbumTitleColor = 0x0000FF;
    values.generated.NavHomeImage = programFolder() + QStringLiteral("NAVBUTS/navhome.png");
    values.generated.NavFirstImage = programFolder() + QStringLiteral("NAVBUTS/navfirst.png");
    values.generated.NavPrevImage = programFolder() + QStringLiteral("NAVBUTS/navprev.png");
    values.generated.NavNextImage = programFolder() + QStringLiteral("NAVBUTS/navnext.png");
    values.generated.NavLastImage = programFolder() + QStringLiteral("NAVBUTS/navlast.png");
    values.generated.SpeakerImage = programFolder() + QStringLiteral("NAVBUTS/navspeaker.png");
    values.state.RenderNeeded = true;
    // The index, frame page and index picture names depend on the output folder, so they are set
    // through setOutputFolder.
    setOutputFolder(outputFolder());

    settings.AlbumTitle = QStringLiteral("Summer");
    settings.RowsPerPage = QStringLiteral("2");
    settings.ThumbsPerRow = QStringLiteral("2");
    settings.MetaDesc = QStringLiteral("Pixoria - Generate photo albums for the web - http://www.pixoria.example/");
    settings.MetaKeywords = QStringLiteral("photo album");
    settings.Naming.underscore = true;

    generator = std::make_unique<GenerateJob>(values.files, values.machine, values.mirrors, values.generated,
                                              values.state, photos, pictures);
    generator->setMapNumber(42);
    // Only non-empty labels are kept, so statuses lists the texts shown during a run.
    hooks.progress = [this](int, const QString &label) {
        if (!label.isEmpty())
            statuses << label;
    };
    // onProcessEvents lets a test run its own code at each yield, after the count is raised.
    hooks.processEvents = [this] {
        ++processEventsCalls;
        if (onProcessEvents)
            onProcessEvents();
    };
}

void AlbumFixture::setOutputFolder(const QString &folder)
{
    values.mirrors.OutputFolder = folder;
    values.generated.IndexPageName = folder + QStringLiteral("myalbum.htm");
    values.generated.FramePageName = folder + QStringLiteral("myalbum_frame.htm");
    values.generated.IndexPictureName = folder + QStringLiteral("myalbum_thumb.jpg");
}

void AlbumFixture::useTemplate()
{
    settings.PhotoAlbumIndex = 1;
    settings.PhotoAlbumText = QStringLiteral("Frame");
    values.files.TemplateSelected = true;
}

FileStorage &AlbumFixture::addPhoto(const QString &name, int w, int h, const QString &folder)
{
    // An empty folder means the photos folder; a name ending in .bmp in any case is saved as BMP,
    // any other as JPEG.
    const QString path = (folder.isEmpty() ? photosFolder() : folder) + name;
    savePicture(path, w, h, QColor(200, 160, 40),
                name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? "BMP" : "JPEG");
    const int i = photos.append(name, PhotoList::makeRecord(path));
    // The reference lets a test change the new record before generating.
    return *photos.record(i);
}

GenerateJob::Outcome AlbumFixture::generate()
{
    // The album's folders and naming overwrite the test's render settings, so the two cannot
    // disagree.
    render::RenderSettings r = render;
    r.ProgramFolder = values.files.ProgramFolder;
    r.OutputFolder = values.mirrors.OutputFolder;
    r.Naming = settings.Naming;
    // The hooks are bound on every run, so they see the photo list and render settings as they are
    // then.
    hooks.renderPhoto = RenderPhotoHook(photos, r);
    hooks.memoryNeed = RenderMemoryHook(photos, r);
    generator->setHooks(hooks);
    report = generator->generate(settings);
    for (const GenerateMessage &message : report.messages)
        (message.kind == GenerateMessage::Kind::Logged ? logged : boxes) << message.text;
    return report.outcome;
}

QStringList AlbumFixture::pages() const
{
    // Both cases of the extension are listed, sorted by name, so the order is fixed.
    return QDir(values.mirrors.OutputFolder)
        .entryList({QStringLiteral("*.htm"), QStringLiteral("*.HTM")}, QDir::Files, QDir::Name);
}

QByteArray AlbumFixture::read(const QString &name) const
{
    QFile file(values.mirrors.OutputFolder + name);
    // A file that cannot be opened reads as empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList LinkedFiles(const QByteArray &page)
{
    // Matches attribute values, list option values, window.open targets, NextImage.src assignments
    // and refresh URLs; the first is case-insensitive.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"re((?:HREF|SRC|BACKGROUND)\s*=\s*["']([^"']*)["'])re"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"re(<OPTION (?:SELECTED|VALUE)="([^"]*)")re")),
        QRegularExpression(QStringLiteral(R"re(window\.open\('([^']*)')re")),
        QRegularExpression(QStringLiteral(R"re(NextImage\.src = "([^"]*)")re")),
        QRegularExpression(QStringLiteral(R"re(;URL=([^"]*)")re")),
    };
    QStringList files;
    const QString text = QString::fromLatin1(page);
    for (const QRegularExpression &re : patterns) {
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QString value = it.next().captured(1);
            // Blank values, web addresses and in-page anchors are skipped, leaving only file
            // names.
            if (value.trimmed().isEmpty() || value.contains(QLatin1String("://")) || value.startsWith(QLatin1Char('#')))
                continue;
            // Percent-decoding turns "Beach%20Day.htm" into "Beach Day.htm", as the name is on
            // disk.
            files << QUrl::fromPercentEncoding(value.toLatin1());
        }
    }
    return files;
}
