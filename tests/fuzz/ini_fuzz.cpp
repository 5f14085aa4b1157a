// INI files round trip: what is read from a file reads the same after it is written back, and
// a value written under any name reads back under that name. The input's first three lines
// are the section, key and value written; the whole input is the file.
#include "platform/ini/inidocument.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ini;

namespace {

void expectSameContent(const IniDocument &a, const IniDocument &b)
{
    if (a.sectionNames() != b.sectionNames())
        std::abort();
    for (const QString &section : a.sectionNames()) {
        if (a.keys(section) != b.keys(section))
            std::abort();
        for (const QString &key : a.keys(section))
            if (a.value(section, key) != b.value(section, key))
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument doc = IniDocument::fromBytes(bytes);
    const QByteArray written = doc.toBytes();
    const IniDocument reread = IniDocument::fromBytes(written);
    expectSameContent(doc, reread);
    if (reread.toBytes() != written)
        std::abort();

    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3)
        return 0;
    const QString section = QString::fromUtf8(lines[0]), key = QString::fromUtf8(lines[1]),
                  value = QString::fromUtf8(lines[2]);
    if (!doc.setValue(section, key, value))
        return 0;
    const IniDocument saved = IniDocument::fromBytes(doc.toBytes());
    QString expected = value;
    expected.replace(u'\r', u' '); // a line break inside a value is stored as a blank
    if (doc.value(section, key) != expected || saved.value(section, key) != expected)
        std::abort();
    return 0;
}
