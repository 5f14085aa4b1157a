/*
 * Implements the helpers that one generation's page writers share: naming paths against the output
 * folder, and the gate every write passes before going through the run's folder object. That gate
 * checks that the output folder is still there and that the file is not protected. The file also
 * holds message logging and the optional progress and event hooks.
 */
#include "album/generate/pagecontext.h"

#include "album/document/naming.h"
#include "album/generate/pagenames.h"
#include "album/generate/pagewriter.h"

namespace generate {

QString RunInputs::memoryRefusal(qint64 need, const QString &what) const
{
    // A need exactly at the limit is allowed. Otherwise the need is rounded up to whole MB: 5 MB
    // and one byte against a 5 MB limit reads as 6 MB.
    if (need <= onePhotoLimit)
        return {};
    constexpr qint64 MB = 1024 * 1024;
    return QStringLiteral("%1 would take %2 MB of memory to make, more than the %3 MB one photo may use")
        .arg(what)
        .arg((need + MB - 1) / MB)
        .arg(onePhotoLimit / MB);
}

QString PageContext::relative(const QString &path) const
{
    return RelativePath(path, paths.OutputFolder);
}

QString PageContext::photoPagePath(int i) const
{
    return PhotoPageFile(photos[size_t(i)].WorkingPath, paths.OutputFolder, inputs.settings.Naming);
}

QString PageContext::linkText(int i) const
{
    const GeneratePhoto &p = photos[size_t(i)];
    return !p.WebTitle.isEmpty() ? p.WebTitle : p.Caption;
}

bool PageContext::mayWrite(const QString &path)
{
    // This is checked first, so a lost folder refuses every path without listing any of them as
    // skipped.
    if (!outputStillThere())
        return false;
    if (!inputs.protectedFiles.covers(path))
        return true;
    // Each protected path is listed once, however often the run tries to write it.
    if (!results.skippedFiles.contains(path))
        results.skippedFiles << path;
    return false;
}

QString PageContext::nameOf(const QString &path) const
{
    const QString folder = output ? output->path() : paths.OutputFolder;
    // A path inside the folder keeps any subfolders below it. A path elsewhere, or the folder path
    // itself, falls back to its bare file name.
    if (!folder.isEmpty() && path.startsWith(folder) && path.size() > folder.size())
        return path.mid(folder.size());
    return document::FileNamePart(path);
}

bool PageContext::writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    if (!mayWrite(path) || !output)
        return false;
    return output->replace(nameOf(path), bytes, error);
}

bool PageContext::copyFile(const QString &source, const QString &path, QString *error)
{
    if (!mayWrite(path) || !output)
        return false;
    return output->copyIn(source, nameOf(path), error);
}

bool PageContext::savePage(const PageWriter &page, const QString &path, const QString &failure)
{
    // A refused path returns false with no message: a protected file is reported at the end
    // through skippedFiles.
    if (!mayWrite(path))
        return false;
    QString reason;
    if (writeFile(path, page.bytes(), &reason))
        return true;
    // The system's reason, as a full disk gives it, belongs in every box.
    log(reason.isEmpty() ? failure : failure + QStringLiteral("\r\n") + reason);
    return false;
}

void PageContext::progress(int percent, const QString &label) const
{
    if (inputs.hooks.progress)
        inputs.hooks.progress(percent, label);
}

void PageContext::processEvents() const
{
    if (inputs.hooks.processEvents)
        inputs.hooks.processEvents();
}

bool PageContext::takeCancel()
{
    if (!state.CancelGenerate)
        return false;
    // Clearing the flag lets one request cancel one action; later calls return false until the
    // flag is set again.
    state.CancelGenerate = false;
    return true;
}

} // namespace generate
