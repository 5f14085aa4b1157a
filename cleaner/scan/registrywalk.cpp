/*
 * Walks the registry for a scan section and hands each value's text to CheckPathExistinDirectory.
 * EnumerateRegKeys recurses through walkKeys, reading each subkey's values through
 * EnumerateRegKeyValues before going deeper. A WalkedKeys set shared by one walk keeps a key
 * reached again from being walked twice. Every step shows what it visits through the context, lets
 * pending events run, and stops once blnCancelScan is set.
 */
#include "cleaner/scan/registrywalk.h"

#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/pathchecks.h"
#include "cleaner/scan/registrywrappers.h"
#include "cleaner/scan/scansection.h"
#include "cleaner/scan/textpos.h"

using namespace registry;

namespace scan {

namespace {

// Windows refuses keys deeper than this.
constexpr int kMaxKeyDepth = 512;

// Only these key kinds are reported when they hold no value at all: a HELPDIR below TypeLib, or an
// OpenWithList below Explorer's FileExts.
bool isEmptyKeyReported(const QString &path)
{
    using textpos::has;
    if (has(path, QStringLiteral("TypeLib\\")) && has(path, QStringLiteral("\\HELPDIR")))
        return true;
    return has(path, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"))
           && has(path, QStringLiteral("\\OpenWithList"));
}

bool valuesAreChecked(const QString &section)
{
    // The values of these two sections are still read and shown, but no check runs on them.
    return section != QLatin1String(SectionName::RegistryIntegrity)
           && section != QLatin1String(SectionName::FileExtensions);
}

// path has been entered; its subkeys are walked unless the walk has been in them before.
void walkKeys(ScanContext &context, RegRoot root, const QString &path, const QString &section, int depth,
              WalkedKeys &walked)
{
    // The depth counts levels below the path EnumerateRegKeys was given, so any key more than 512
    // levels below it is never listed.
    if (depth > kMaxKeyDepth)
        return;
    const QStringList names = context.environment.registry().subKeyNames(root, path);
    for (const QString &name : names) {
        const QString child = path + QLatin1Char('\\') + name;
        // enter() is false for a key this walk has already entered, so a key reached a second time
        // is neither shown nor walked again.
        if (walked.enter(root, child)) {
            context.keyShown(name);
            EnumerateRegKeyValues(context, root, child, section);
            walkKeys(context, root, child, section, depth + 1, walked);
        }
        // Cancel is tested after every name, including names that were skipped as already walked.
        if (blnCancelScan)
            return;
        context.pendingEvents();
    }
}

} // namespace

void EnumerateRegKeys(ScanContext &context, RegRoot root, const QString &path, const QString &section)
{
    trapErrors(QStringLiteral("EnumerateRegKeys"), [&] {
        // The starting key is entered first so that a link leading back to it does not start the
        // walk over.
        WalkedKeys walked(context.environment.registry());
        if (walked.enter(root, path))
            walkKeys(context, root, path, section, 0, walked);
    });
}

void EnumerateRegKeyValues(ScanContext &context, RegRoot root, const QString &path, const QString &section)
{
    trapErrors(QStringLiteral("EnumerateRegKeyValues"), [&] {
        const Registry &registry = context.environment.registry();
        if (!registry.keyExists(root, path))
            return;
        const QList<RegValue> values = registry.values(root, path);
        // values() can let the cancel flag change, so it is tested before any value is handled.
        if (blnCancelScan)
            return;
        if (values.isEmpty()) {
            if (isEmptyKeyReported(path))
                CheckPathExistinDirectory(context, QString(), section, QString(), root, path);
            return;
        }
        for (const RegValue &value : values) {
            if (blnCancelScan)
                return;
            const QString text = CheckedText(context.environment, value);
            // Each value is shown even in sections that do not check their values.
            context.valueShown(text);
            if (blnCancelScan)
                return;
            if (valuesAreChecked(section))
                CheckPathExistinDirectory(context, text, section, value.name(), root, path);
            if (blnCancelScan)
                return;
            context.pendingEvents();
        }
    });
}

QString CheckedText(ScanEnvironment &environment, const RegValue &value)
{
    const QString text = GetSubKeyValue(value);
    // Only REG_EXPAND_SZ is expanded; REG_SZ text such as "%SystemRoot%\x.dll" reaches the check
    // unchanged.
    return value.type() == REG_EXPAND_SZ ? environment.expandEnvironment(text) : text;
}

void EnumerateRegKeyNames(ScanContext &context, RegRoot root, const QString &path)
{
    trapErrors(QStringLiteral("EnumerateRegKeys"), [&] {
        const Registry &registry = context.environment.registry();
        if (!registry.keyExists(root, path))
            return;
        const QStringList names = registry.subKeyNames(root, path);
        for (const QString &name : names) {
            if (blnCancelScan)
                return;
            context.keyShown(name);
            context.pendingEvents();
            if (blnCancelScan)
                return;
        }
    });
}

} // namespace scan
