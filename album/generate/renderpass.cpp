#include "album/generate/renderpass.h"

#include "album/document/filestorage.h"
#include "album/generate/outputfolder/emptying.h"
#include "album/generate/indexpictures.h"
#include "album/generate/pagecontext.h"
#include "album/generate/pagenames.h"
#include "album/generate/pagewriter.h"
#include "album/generate/renderqueue.h"
#include "album/generate/outputfolder/renderrecord.h"
#include "album/render/resamplestream.h"
#include "platform/fileio/atomicfile.h"
#include "platform/fileio/folderidentity.h"
#include "platform/core/numbers.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <map>

using namespace document;

namespace generate {

namespace {

} // namespace

bool RenderPass::copyFile(PageContext &context, const QString &source, const QString &target)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    if (context.output && context.output->isFile(context.nameOf(target), source))
        return true; // already in place
    // Copied beside the target and renamed over it, so the old file stays
    // whole until the new one is complete; the generation syncs it with the rest.
    return context.copyFile(source, target);
}

QString RenderPass::kindRefusal(const QString &source, Kind kind)
{
    const QString suffix = QFileInfo(source).suffix().toLower();
    switch (kind) {
    case Kind::Picture:
        if (QImageReader(source).canRead())
            return {};
        return QStringLiteral("it is not a picture");
    case Kind::StyleSheet:
        if (suffix == QLatin1String("css"))
            return {};
        return QStringLiteral("a style sheet must be a .css file");
    case Kind::Sound: {
        static const QStringList sounds = {
            QStringLiteral("wav"),  QStringLiteral("mp3"),  QStringLiteral("mp2"), QStringLiteral("mid"),
            QStringLiteral("midi"), QStringLiteral("ogg"),  QStringLiteral("oga"), QStringLiteral("au"),
            QStringLiteral("aif"),  QStringLiteral("aiff"), QStringLiteral("wma"), QStringLiteral("m4a"),
        };
        if (sounds.contains(suffix))
            return {};
        return QStringLiteral("it is not a sound file");
    }
    }
    return {};
}

void RenderPass::copyOfKind(const QString &source, Kind kind)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    if (const QString refusal = kindRefusal(source, kind); !refusal.isEmpty()) {
        const QString note = source + QStringLiteral(" - ") + refusal;
        if (!m_context.results.refusedCopies.contains(note))
            m_context.results.refusedCopies << note;
        return;
    }
    copyFile(m_context, source,
             m_context.inputs.mirrors.OutputFolder + WebFileName(FileNamePart(source), m_context.naming()));
}

void RenderPass::writeAutorun()
{
    const RunInputs &in = m_context.inputs;
    const QString start = FileNamePart(in.settings.frames() ? in.pages.FramePageName : in.pages.IndexPageName);
    PageWriter autorun;
    autorun.write("[autorun]\r\nopen=winopen /max \\%s\r\n", {PageWriter::text(start)});
    m_context.writeFile(in.mirrors.OutputFolder + QStringLiteral("AUTORUN.INF"), autorun.bytes());
    // The launcher cannot be built here; it is copied when the installation has one.
    copyFile(m_context, in.files.ProgramFolder + QStringLiteral("WINOPEN.EXE"),
             in.mirrors.OutputFolder + QStringLiteral("WINOPEN.EXE"));
}

namespace {

// What the pass does with one photo, decided before any photo is made. A photo that is not
// rendered still has its thumbnail's decode made here, on the pool.
enum class PhotoStep { Nothing, Missing, Protected, TooLarge, Render };

// A photo's size from its header, and for a progressive JPEG the coefficients its decoder keeps
// meanwhile; nothing for a photo that cannot be read, which its readers report.
struct DecodeSize
{
    QSize size;
    bool jpeg = false;
    qint64 decoderBytes = 0;
    qint64 fileBytes = 0;
};

DecodeSize decodeSize(const QString &path)
{
    DecodeSize d;
    d.jpeg = IsJpegName(path);
    try {
        d.size = picture::ReadPictureSize(path);
        if (d.jpeg)
            d.decoderBytes = picture::readJpegScanBufferBytes(path);
        d.fileBytes = QFileInfo(path).size();
    } catch (const std::exception &) {
    }
    return d;
}

// Roughly how long making a photo takes on one core, in nanoseconds, as libjpeg-turbo decodes: a
// sequential JPEG about 3 a pixel and 8 a byte of its file, a progressive one about 5 a pixel and
// 28 a byte (its Huffman decoding, scan by scan, is most of its time, so a photo of many bytes
// is the longest though others have more pixels); resampling and the thumbnail add about 2 a
// pixel. Another format decodes at about 10 a pixel.
qint64 workOf(const DecodeSize &d)
{
    const qint64 pixels = qint64(d.size.width()) * d.size.height();
    if (!d.jpeg)
        return pixels * 12;
    if (d.decoderBytes > 0)
        return pixels * 7 + d.fileBytes * 28;
    return pixels * 5 + d.fileBytes * 8;
}

} // namespace

qint64 PhotoWork(const QString &source)
{
    const DecodeSize d = decodeSize(source);
    return d.size.isEmpty() ? 0 : workOf(d);
}

namespace {

// The most memory the pool's work on photo i holds at once: its rendering when render is set, the
// thumbnail then coming from the same decode, else the decode for its thumbnail alone (a JPEG
// strip by strip, any other format whole, with its opaque copy).
qint64 needOf(const PageContext &c, int i, const DecodeSize &d, bool render)
{
    if (d.size.isEmpty())
        return 0;
    const qint64 thumbnail = render::ThumbnailMemoryNeed(d.size, d.decoderBytes, d.jpeg);
    if (!render)
        return thumbnail;
    const qint64 rendering = c.inputs.hooks.memoryNeed
                                 ? c.inputs.hooks.memoryNeed(i, d.size, d.decoderBytes)
                                 : render::PictureBytes(d.size.width(), d.size.height()) + d.decoderBytes;
    return std::max(rendering, thumbnail);
}

// What the pool's work on a photo costs: its need, and roughly how long it takes, so that the
// longest start first.
struct PhotoCost
{
    qint64 need = 0;
    qint64 work = 0;
};

// Photos whose output files share a name (up to the extension a conversion changes) are made in
// album order, so the last one's file is the one that stays, as when they are made one by one.
QString sharedName(const QString &target)
{
    const QString name = AsciiLower(FileNamePart(target));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

// One photo of the pass: what it needs, decided up front, and what making it said, kept until
// the pass reaches it in album order.
struct RenderPass::PassPhoto
{
    PhotoStep step = PhotoStep::Nothing;
    QString target;
    outputfolder::RenderRecord::Source source; // as it was when the pass began
    bool queued = false;                       // on the pool, for its rendering or its thumbnail
    bool longest = false;                      // the photo that takes longest: it bounds the whole pass
    DecodeSize decode;                         // what its decoder was reckoned to hold
    QStringList refused;                       // files it was not allowed to replace, in the order asked
    QStringList said;                          // for the report
    QString failure;
};

// Decides what each of the first handled photos needs and what the pool's work on it costs; a
// photo whose source changed since it was rendered is rendered again, whatever the options.
std::vector<RenderQueue::Photo> RenderPass::plan(std::vector<PassPhoto> &photos, int handled, bool renderAll,
                                                 const outputfolder::RenderRecord &record)
{
    PageContext &c = m_context;
    std::vector<RenderQueue::Photo> queued;
    std::map<QString, int> lastWith; // shared output name -> last photo queued with it
    QStringList planned;             // targets of the photos queued so far
    // The photos' headers are read on the pool, all at once: read one after another, they held
    // back the start of the first photo.
    std::vector<DecodeSize> headers(size_t(std::max(0, handled)));
    RenderQueue::forEach(handled, c.inputs.workers,
                         [&](int i) { headers[size_t(i)] = decodeSize(m_records[size_t(i)]->SourcePath); });
    for (int i = 0; i < handled; ++i) {
        const FileStorage &photo = *m_records[size_t(i)];
        PassPhoto &p = photos[size_t(i)];
        render::ThumbnailSource &t = c.thumbnailSources[size_t(i)];
        t.Cell = c.inputs.thumbnailCell;
        t.Fit = c.inputs.settings.Aspect;
        t.Rotation = photo.Rotation;
        p.target = c.inputs.mirrors.OutputFolder + WebFileName(FileNamePart(photo.WorkingPath), c.naming());
        p.source = outputfolder::RenderRecord::stateOf(photo.SourcePath);
        const bool itself = fileio::sameFile(photo.SourcePath, p.target);
        const bool stale = !QFileInfo::exists(p.target) || (!itself && record.isStale(p.target, p.source));
        if (!QFileInfo(photo.SourcePath).isFile()) {
            p.step = PhotoStep::Missing;
        } else if (renderAll || (stale && !planned.contains(p.target))) {
            // A target that is the photo itself is the renderer's to judge: it
            // keeps the photo and says so when something should have changed.
            if (!itself && c.inputs.protectedFiles.covers(p.target))
                p.step = PhotoStep::Protected;
            else if (c.inputs.hooks.renderPhoto)
                p.step = PhotoStep::Render;
        }
        const bool render = p.step == PhotoStep::Render;
        if (!render && (p.step == PhotoStep::Missing || !t.wanted()))
            continue;
        // A photo that alone would need more than one photo may use is left out of the album.
        p.decode = std::move(headers[size_t(i)]);
        const PhotoCost cost{needOf(c, i, p.decode, render), p.decode.size.isEmpty() ? 0 : workOf(p.decode)};
        if (const QString refusal = c.inputs.memoryRefusal(cost.need, QStringLiteral("it")); !refusal.isEmpty()) {
            p.step = PhotoStep::TooLarge;
            c.results.tooLarge.emplace(i, refusal);
            continue;
        }
        p.queued = true;
        if (!render) {
            queued.push_back({i, cost.need, -1, cost.work});
            continue;
        }
        const QString name = sharedName(p.target);
        const auto before = lastWith.find(name);
        queued.push_back({i, cost.need, before == lastWith.end() ? -1 : before->second, cost.work});
        lastWith[name] = i;
        planned << p.target;
    }
    return queued;
}

// The pool's work on photo i: its rendering, and its thumbnail from that decode or from one of its
// own, made as far as the index page allows. Once a progressive photo's scans are read, the memory
// its coefficients were reckoned to need beyond what they took goes back to the queue.
void RenderPass::make(int i, PassPhoto &p, int workers, RenderQueue &queue)
{
    PageContext &c = m_context;
    const QString &source = m_records[size_t(i)]->SourcePath;
    const picture::ScansReadListener scansRead([&](const QString &file, qint64 spare) {
        if (file != source || spare <= 0)
            return; // another picture the rendering reads, as a watermark
        DecodeSize settled = p.decode;
        settled.decoderBytes = std::max<qint64>(0, settled.decoderBytes - spare);
        queue.lower(i, needOf(c, i, settled, p.step == PhotoStep::Render));
    });
    // The other cores are making photos of their own. The longest photo, which the others finish
    // beside, has its rows resampled by a helper while it decodes.
    const int helped = p.longest ? 1 : render::ResampleStream::HelperLimit::None;
    const render::ResampleStream::HelperLimit helpers(workers > 1 ? helped : 0);
    render::ThumbnailSource &thumbnail = c.thumbnailSources[size_t(i)];
    if (p.step == PhotoStep::Render)
        p.failure = c.inputs.hooks.renderPhoto(
            i, *c.output,
            [&c, &p](const QString &path) {
                if (!c.outputStillThere())
                    return false;
                if (!c.inputs.protectedFiles.covers(path))
                    return true;
                p.refused << path;
                return false;
            },
            [&p](const QString &message) { p.said << message; }, &thumbnail);
    if (thumbnail.wanted() && thumbnail.Picture.isNull()) {
        // A copied photo decodes here; one that cannot be read is left to the index page
        // writer, which reports it.
        try {
            render::DecodeForThumbnail(source, IsJpegName(source), thumbnail);
        } catch (const std::exception &) {
            thumbnail.Picture = QImage();
        }
    }
    // The index page takes the thumbnail file made here, beside the other photos, else the reduction.
    if (const QByteArray file = thumbnail.Picture.isNull() ? QByteArray() : m_pictures.makeAhead(c, i, thumbnail);
        !file.isEmpty())
        c.keptThumbnails.keepFile(i, file);
    else
        c.keptThumbnails.keep(i, thumbnail.Picture);
    thumbnail.Picture = QImage();
}

// What photo i came to, taken in album order; true when its source no longer exists.
bool RenderPass::take(int i, const PassPhoto &p, outputfolder::RenderRecord &record)
{
    PageContext &c = m_context;
    const FileStorage &photo = *m_records[size_t(i)];
    switch (p.step) {
    case PhotoStep::Missing: c.photoFailed(i, QStringLiteral("the photo no longer exists")); break;
    case PhotoStep::Protected:
        c.mayWrite(p.target);
        c.photoFailed(i, QStringLiteral("not rendered, since ") + p.target
                             + QStringLiteral(" is another photo of the album"));
        break;
    case PhotoStep::TooLarge: c.photoFailed(i, c.results.tooLarge.at(i)); break;
    case PhotoStep::Render:
        for (const QString &path : p.refused)
            c.mayWrite(path);
        for (const QString &message : p.said)
            c.log(message);
        if (!p.failure.isEmpty()) {
            c.photoFailed(i, p.failure);
            record.forget(p.target);
        } else {
            record.rendered(p.target, p.source);
        }
        break;
    case PhotoStep::Nothing: break;
    }
    if (!photo.AudioFile.isEmpty())
        copyOfKind(photo.AudioFile, Kind::Sound);
    return p.step == PhotoStep::Missing;
}

RenderPass::Result RenderPass::RenderPhotos()
{
    PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    const bool renderAll = (s.RenderPhotos && c.state.RenderNeeded) || c.inputs.remakeAll;
    if (renderAll) {
        c.progress(-1, QStringLiteral("Rendering photos.."));
        c.processEvents();
    }
    if (s.CDROM)
        writeAutorun();

    const qint64 rows = core::StrToInt(s.RowsPerPage);
    const qint64 perRow = core::StrToInt(s.ThumbsPerRow);
    const int count = int(m_records.size());
    // Quick mode handles one photo more than a page of the basic album holds.
    const int handled = s.quickMode() ? int(std::clamp<qint64>(rows * perRow + 1, 0, count)) : count;

    // Which photos are made, decided up front; the results are taken in album order below. Each
    // photo's thumbnail is made from the decode its rendering makes anyway, or from a decode of its
    // own on the pool when it is not rendered.
    std::vector<PassPhoto> photos(static_cast<size_t>(count));
    c.thumbnailSources.assign(size_t(count), {});
    outputfolder::RenderRecord record(c.inputs.files.ProgramFolder, c.inputs.mirrors.OutputFolder);
    std::vector<RenderQueue::Photo> queued = plan(photos, handled, renderAll, record);
    const auto longest = std::max_element(queued.begin(), queued.end(),
                                          [](const auto &a, const auto &b) { return a.work < b.work; });
    if (longest != queued.end())
        photos[size_t(longest->index)].longest = true;
    const int unqueued = handled - int(queued.size());
    const int workers = RenderQueue::workersFor(c.inputs.workers);
    RenderQueue queue([&photos, workers, &queue, this](int i) { make(i, photos[size_t(i)], workers, queue); }, workers,
                      c.inputs.photosBudget);
    queue.start(std::move(queued));

    // The label counts the photos as the pool finishes them, one by one, though it makes the
    // largest first; their results are taken in album order below. The label names the photo
    // being made, the bar the photos made before it.
    int shown = 0;
    auto countUpTo = [&](int photo) {
        while (shown < photo) {
            ++shown;
            c.progress(-1, QStringLiteral("Rendering photo %1 of %2").arg(shown).arg(count));
            c.progress(int((shown - 1) * 100LL / count), QString());
            c.processEvents();
        }
    };
    auto countMade = [&] { countUpTo(std::min(handled, unqueued + queue.finished() + 1)); };
    // Cancel waits for the photos being made; the bar then shows every photo made up to then.
    auto cancelled = [&] {
        queue.cancel();
        record.save();
        const int done = std::min(handled, unqueued + queue.finished());
        c.progress(-1, QStringLiteral("Rendering photo %1 of %2").arg(done).arg(count));
        c.progress(int(done * 100LL / count), QString());
        return Result::Cancelled;
    };
    bool missing = false;
    for (int i = 0; i < handled; ++i) {
        countMade();
        // An output folder gone meanwhile stops the pass as a cancel does.
        if (c.state.CancelGenerate || !c.outputStillThere())
            return cancelled();
        c.processEvents();
        // The window stays live while the photo is made; Cancel stops the photos not yet begun.
        while (photos[size_t(i)].queued && !queue.waitFor(i, 50)) {
            countMade();
            c.processEvents();
            if (c.state.CancelGenerate || !c.outputStillThere())
                return cancelled();
        }
        countUpTo(i + 1);
        missing = take(i, photos[size_t(i)], record) || missing;
    }
    countUpTo(std::min(count, handled + 1));
    record.save();
    c.progress(100, QString());
    copyShared();
    return missing ? Result::PhotoMissing : Result::Done;
}

void RenderPass::copyShared()
{
    const GenerateSettings &s = m_context.inputs.settings;
    const document::SettingsMirrors &mirrors = m_context.inputs.mirrors;
    const document::GeneratedPages &pages = m_context.inputs.pages;
    copyOfKind(mirrors.PhotoTileBgFileName, Kind::Picture);
    copyOfKind(mirrors.IndexPageBgFileName, Kind::Picture);
    if (s.StyleSheet == 1)
        copyOfKind(s.StyleSheetPath, Kind::StyleSheet);
    if (s.ButtonSelection >= 1) {
        for (const QString &button :
             {mirrors.ButtonNextImage, mirrors.ButtonPrevImage, mirrors.ButtonIndexImage, mirrors.ButtonHomeImage})
            copyOfKind(button, Kind::Picture);
    }
    for (const QString &picture : {pages.NavHomeImage, pages.NavFirstImage, pages.NavPrevImage, pages.NavNextImage,
                                   pages.NavLastImage, pages.SpeakerImage})
        copyOfKind(picture, Kind::Picture);
}

bool RenderPass::EmptyOutputFolder()
{
    PageContext &c = m_context;
    const QString folder = c.inputs.mirrors.OutputFolder;
    if (!c.output || !c.outputStillThere())
        return false;
    QStringList photoFolders;
    for (const FileStorage *photo : m_records)
        photoFolders << QFileInfo(photo->SourcePath).absolutePath();
    const QString refusal = outputfolder::Emptying::refusal(folder, c.inputs.files.ProgramFolder, photoFolders);
    if (!refusal.isEmpty()) {
        c.warn(QStringLiteral("The output folder %1 was not emptied: %2.").arg(folder, refusal));
        return false;
    }

    // The album's rendered photos stay unless they are to be rendered again.
    QStringList keep;
    if (!(c.state.RenderNeeded && c.inputs.settings.RenderPhotos)) {
        for (const FileStorage *photo : m_records)
            keep << WebFileName(FileNamePart(photo->WorkingPath), c.naming());
    }
    m_emptying = outputfolder::Emptying::run(
        c.inputs.files.ProgramFolder, c.output->path(), c.output->folder(), keep,
        [&c](const QString &name) { return c.mayWrite(c.output->path() + name) && c.output->remove(name, nullptr); });
    m_emptyingMessage = int(c.results.messages.size());
    QStringList left;
    for (const QString &path : m_emptying->left())
        left << c.nameOf(path);
    c.output->watchOverwrites(left);
    if (!m_emptying->left().isEmpty())
        c.inform(m_emptying->message());
    return m_emptying->emptied();
}

void RenderPass::noteWrittenAgain()
{
    PageContext &c = m_context;
    if (!m_emptying || m_emptyingMessage < 0 || m_emptyingMessage >= c.results.messages.size()
        || m_emptying->left().isEmpty())
        return;
    const QStringList writtenAgain = m_emptying->writtenAgain(c.output->overwritten());
    if (!writtenAgain.isEmpty())
        c.results.messages[m_emptyingMessage].text = m_emptying->message(writtenAgain);
}

} // namespace generate
