#include "album/generate/photorenderhook.h"

#include "album/document/photolist.h"

#include <QStringList>

using namespace document;
using namespace render;

namespace generate {

namespace {

// One line of the report: the renderer's messages span lines of their own.
QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

std::function<QString(int, const MayReplaceFunction &, const ReportFunction &, render::ThumbnailSource *)>
RenderPhotoHook(PhotoList &photos, render::RenderSettings settings)
{
    // The generation that calls the hook syncs its whole output folder once, at its end.
    settings.OutputSync = fileio::Sync::Deferred;
    return [&photos, settings = std::move(settings)](int index, const MayReplaceFunction &mayReplace,
                                                     const ReportFunction &log, render::ThumbnailSource *thumbnail) {
        QStringList said;
        const render::RenderResult result = render::RenderPhoto(
            *photos.record(index), settings, [&said](const QString &message) { said << message; }, mayReplace,
            thumbnail);
        if (result.ok()) {
            if (log) {
                for (const QString &message : said)
                    log(message);
            }
            return QString();
        }
        if (!result.Message.isEmpty())
            return OneLine(result.Message);
        if (!said.isEmpty())
            return OneLine(said.join(QLatin1Char(' ')));
        return QStringLiteral("the photo could not be rendered");
    };
}

std::function<qint64(int, QSize, qint64)> RenderMemoryHook(PhotoList &photos, render::RenderSettings settings)
{
    return [&photos, settings = std::move(settings)](int index, QSize size, qint64 decoderBytes) {
        return render::RenderMemoryNeed(*photos.record(index), size, decoderBytes, settings);
    };
}

} // namespace generate
