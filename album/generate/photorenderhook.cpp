/*
 * Connects the album's settings and photo list to the renderer. ReadRenderSettings copies the
 * preference controls, folders and mirrors into a render::RenderSettings. RenderPhotoHook and
 * RenderMemoryHook capture that value in closures that render or size one photo by its index. The
 * closures hold a reference to the PhotoList, so the list must outlive them.
 */
#include "album/generate/photorenderhook.h"

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/document/settingsaccess.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"

#include <QStringList>

using namespace document;

namespace generate {

namespace {

// One line of the report: the renderer's messages span lines of their own.
QString OneLine(QString text)
{
    // The two-character line ends are replaced first, so each pair becomes one space; simplified()
    // then trims the text and collapses the remaining runs of whitespace.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// The decimal reading of the class library: "." as the separator, nothing around the number.
double StrToFloat(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text with whitespace around it is refused, even though the trimmed text would convert. For
    // example, "12.5" gives 12.5, while " 12.5" and "12,5" both throw.
    if (!ok || text.trimmed() != text)
        throw core::ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

} // namespace

render::RenderSettings ReadRenderSettings(const SettingsControls &c, const ProgramFiles &files,
                                          const MachineValues &machine, const SettingsMirrors &mirrors,
                                          NamingOptions naming)
{
    auto text = [&](const char *name) { return c.text(QLatin1String(name)); };
    render::RenderSettings s;
    s.CompressJPEG = c.isChecked(QStringLiteral("cbCompressJPEG"));
    s.RemoteResize = c.itemIndex(QStringLiteral("rgRemoteResize"));
    // RemoteResize 1 reads the width and height, 2 reads the percentage, and any other value reads
    // neither edit.
    if (s.RemoteResize == 1) {
        s.RemotePhotoWidth = core::StrToInt(text("edRemotePhotoWidth"));
        s.RemotePhotoHeight = core::StrToInt(text("edRemotePhotoHeight"));
    } else if (s.RemoteResize == 2) {
        s.PhotoResizePercentage = StrToFloat(text("edPhotoResizePercentage"));
    }
    s.Resample = c.isChecked(QStringLiteral("cbResample"));
    s.SoftEdge = c.isChecked(QStringLiteral("cbSoftEdge"));
    s.Watermark.Kind = c.itemIndex(QStringLiteral("rgWatermark"));
    s.Watermark.Orientation = c.itemIndex(QStringLiteral("rgWatermarkOrientation"));
    s.Watermark.Text = text("edWatermarkText");
    s.Watermark.FontSize = text("edWatermarkFontSize");
    s.WatermarkImage = text("edWatermarkImage");
    s.CompressionRatio = mirrors.CompressionRatio;
    s.Compression2 = machine.Compression2;
    s.WebPhotoBgColor = render::ColorRef(mirrors.WebPhotoBgColor);
    s.ProgramFolder = withSlash(files.ProgramFolder);
    s.OutputFolder = withSlash(mirrors.OutputFolder);
    s.Naming = naming;
    return s;
}

std::function<QString(int, render::OutputFiles &, const MayReplaceFunction &, const ReportFunction &,
                      render::ThumbnailSource *)>
RenderPhotoHook(PhotoList &photos, render::RenderSettings settings)
{
    // The generation that calls the hook syncs its whole output folder once, at its end.
    settings.OutputSync = fileio::Sync::Deferred;
    return [&photos, settings = std::move(settings)](int index, render::OutputFiles &output,
                                                     const MayReplaceFunction &mayReplace, const ReportFunction &log,
                                                     render::ThumbnailSource *thumbnail) {
        // The captured settings are const inside the closure, so each call sets Output on its own
        // copy.
        render::RenderSettings s = settings;
        s.Output = &output;
        QStringList said;
        const render::RenderResult result = render::RenderPhoto(
            *photos.record(index), s, [&said](const QString &message) { said << message; }, mayReplace, thumbnail);
        // An empty string means success. The renderer's messages then reach the report only when a
        // log function was given.
        if (result.ok()) {
            if (log) {
                for (const QString &message : said)
                    log(message);
            }
            return QString();
        }
        // A failure always returns a non-empty reason: the renderer's own message, otherwise what
        // it said joined on one line, otherwise a fixed text.
        if (!result.Message.isEmpty())
            return OneLine(result.Message);
        if (!said.isEmpty())
            return OneLine(said.join(QLatin1Char(' ')));
        return QStringLiteral("the photo could not be rendered");
    };
}

std::function<qint64(int, QSize, qint64)> RenderMemoryHook(PhotoList &photos, render::RenderSettings settings)
{
    // No output is attached here; the need depends only on the photo's record, its size, the
    // decoder bytes and the settings.
    return [&photos, settings = std::move(settings)](int index, QSize size, qint64 decoderBytes) {
        return render::RenderMemoryNeed(*photos.record(index), size, decoderBytes, settings);
    };
}

} // namespace generate
