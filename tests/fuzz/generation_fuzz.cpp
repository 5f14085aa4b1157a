// libFuzzer target: a whole generation from an album file. The input is the album file; it is
// read as the program reads it (the album part, then every settings key), and the web album is
// generated from it. Every folder and file the album names is pointed into a scratch folder of the
// target's own, which holds a few small photos and a template, so a run reads and writes nothing
// else. A run keeps to a small memory budget, and an album's first six photos are made.
// Any outcome but a crash, a sanitizer report, a hang or running out of memory is fine.
#include "album/document/albumfile.h"
#include "album/document/inisettingsfile.h"
#include "album/document/naming.h"
#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/document/templates.h"
#include "album/generate/generatejob.h"
#include "album/generate/generatesettings.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "platform/core/error.h"
#include "platform/ini/inifile.h"
#include "platform/picture/jpegcodec.h"
#include "tests/album/document/memorycontrols.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace document;
using namespace generate;

namespace {

constexpr int MostPhotos = 6;
constexpr qint64 MemoryBudget = 16LL * 1024 * 1024;

QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 160, 40));
    QPainter painter(&image);
    painter.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::darkGreen);
    return image;
}

// The scratch folder: program/ (a template "Frame", the soft-edge mask), photos/ (a.jpg, b.png,
// c.bmp, d.tif) and out/, made once for the whole run.
struct Scratch
{
    QTemporaryDir dir;
    QString program, photos, out, album;

    Scratch()
    {
        const QString root = dir.path() + QLatin1Char('/');
        program = root + QStringLiteral("program/");
        photos = root + QStringLiteral("photos/");
        out = root + QStringLiteral("out/");
        album = root + QStringLiteral("album.cat");
        QDir().mkpath(program + QStringLiteral("ALBUMS"));
        QDir().mkpath(program + QStringLiteral("NAVBUTS"));
        QDir().mkpath(photos);
        QImage frame(120, 90, QImage::Format_RGB32);
        frame.fill(qRgb(120, 80, 40));
        QPainter(&frame).fillRect(8, 8, 104, 74, Qt::white);
        frame.save(program + QStringLiteral("ALBUMS/Frame.bmp"), "BMP");
        picture::writeJpeg(sample(32, 32), program + QStringLiteral("mask.jpg"), 90);
        picture::writeJpeg(sample(64, 48), photos + QStringLiteral("a.jpg"), 85);
        sample(40, 30).save(photos + QStringLiteral("b.png"), "PNG");
        sample(30, 40).save(photos + QStringLiteral("c.bmp"), "BMP");
        sample(24, 24).save(photos + QStringLiteral("d.tif"), "TIFF");
    }
};

Scratch &scratch()
{
    static Scratch s;
    return s;
}

// path's file name in folder; an empty path stays empty.
QString into(const QString &folder, const QString &path)
{
    return path.isEmpty() ? path : folder + FileNamePart(path);
}

void generateFrom(const Scratch &s)
{
    OpenedAlbum opened;
    {
        const ini::IniFile ini(s.album);
        opened = ReadAlbumPart(ini, s.photos, s.out);
    }
    ProgramValues v;
    v.files.ProgramFolder = s.program;
    MemoryControls controls;
    // The main window's own options, which album files do not hold.
    controls.setChecked(QStringLiteral("cbRenderPhotos"), true);
    controls.setItemIndex(QStringLiteral("cbStyleTheme"), 0);
    controls.setText(QStringLiteral("edAlbumTitle"), opened.album.AlbumTitle);
    const bool useTemplate = opened.album.AlbumIndex != 0;
    controls.setItemIndex(QStringLiteral("cbPhotoAlbum"), useTemplate ? 1 : 0);
    controls.setText(QStringLiteral("cbPhotoAlbum"),
                     useTemplate ? QStringLiteral("Frame") : QString::fromLatin1(BasicAlbumItem));
    ReadConfigFile(s.album, true, controls, v.files, v.mirrors);

    v.files.TemplateSelected = useTemplate;
    v.mirrors.OutputFolder = s.out;
    v.state.RenderNeeded = true;
    const QString shortName = QStringLiteral("myalbum");
    v.generated.IndexPageName = s.out + shortName + QStringLiteral(".htm");
    v.generated.FramePageName = s.out + shortName + QStringLiteral("_frame.htm");
    v.generated.IndexPictureName = s.out + shortName + QStringLiteral("_thumb.jpg");
    v.mirrors.PhotoTileBgFileName = into(s.program, opened.album.PhotoTileBgFileName);
    v.mirrors.IndexPageBgFileName = into(s.program, opened.album.IndexPageBgFileName);
    v.mirrors.StyleSheetFile = into(s.program, v.mirrors.StyleSheetFile);
    for (QString *button : {&v.mirrors.ButtonIndexImage, &v.mirrors.ButtonNextImage, &v.mirrors.ButtonPrevImage,
                            &v.mirrors.ButtonHomeImage})
        *button = into(s.program + QStringLiteral("NAVBUTS/"), *button);
    for (const char *edit : {"edStyleSheet", "edWatermarkImage"})
        controls.setText(QLatin1String(edit), into(s.program, controls.text(QLatin1String(edit))));

    PhotoList photos;
    for (auto &photo : opened.photos) {
        if (photos.count() == MostPhotos)
            break;
        photo->SourcePath = into(s.photos, photo->SourcePath);
        photo->WorkingPath = into(s.photos, photo->WorkingPath);
        photo->AudioFile = into(s.photos, photo->AudioFile);
        const QString name = FileNamePart(photo->SourcePath);
        photos.append(name, std::move(photo));
    }

    const GenerateSettings settings = ReadGenerateSettings(controls);
    const render::RenderSettings render = ReadRenderSettings(controls, v.files, v.machine, v.mirrors, settings.Naming);
    IndexThumbnails pictures;
    GenerateJob job(v.files, v.machine, v.mirrors, v.generated, v.state, photos, pictures);
    job.setWorkers(1);
    job.setOnePhotoLimit(MemoryBudget);
    job.setPhotosBudget(MemoryBudget);
    job.setMapNumber(7);
    GenerateHooks hooks;
    hooks.renderPhoto = RenderPhotoHook(photos, render);
    hooks.memoryNeed = RenderMemoryHook(photos, render);
    job.setHooks(hooks);
    job.generate(settings);
}

} // namespace

// Fontconfig keeps what it loaded when the first label is drawn until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "generation_fuzz";
    static char *argv[] = {name, nullptr};
    // Fonts for the labels and watermarks. Never destroyed: the font caches it keeps stay in use
    // until the process ends.
    static QGuiApplication *const app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
    const Scratch &s = scratch();
    QFile album(s.album);
    if (!album.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    album.write(reinterpret_cast<const char *>(data), qint64(size));
    album.close();
    QDir(s.out).removeRecursively();
    QDir().mkpath(s.out);
    try {
        generateFrom(s);
    } catch (const core::Error &) {
        // A settings value that is not a number stops the read or the generation, as in the program.
    }
    return 0;
}
