// Times reading album files of 4,000 and 16,000 photos, their photos listed in one [Files]
// section and in one [Files] section per photo, beside Python's configparser reading the same
// files, and prints both. The photos need not exist: the reader only counts the missing ones.
// Usage: albumfile_bench

#include "album/document/albumfile.h"
#include "platform/ini/inifile.h"

#include "bench/benchphotos.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace document;
using namespace ini;

namespace {

// Builds the album text in memory: four keys per photo, surrounded by the sections a real album
// holds.
QByteArray albumFile(int photos, bool sectionPerPhoto)
{
    QByteArray text = "[Directories]\r\nSource Directory=/home/me/Pictures\r\n\r\n[Files]\r\n";
    for (int n = 1; n <= photos; ++n) {
        // Each photo after the first opens another [Files] header, so the reader has to merge
        // repeated sections.
        if (sectionPerPhoto && n > 1)
            text += "\r\n[Files]\r\n";
        const QByteArray number = QByteArray::number(n);
        text += "Source_File_" + number + "=/home/me/Pictures/photo" + number + ".jpg\r\n";
        text += "Caption_" + number + "=Photo " + number + "\r\n";
        text += "Rotation_" + number + "=0\r\n";
        text += "Descr_" + number + "_Line_1=A day by the sea\r\n";
    }
    text += "\r\n[Preferences]\r\nAlbum Title=Summer\r\n\r\n[Program]\r\nVersion=3.03\r\n";
    return text;
}

// The peer reads every value the way our reader asks for them.
const char *const PythonReader = R"(
import configparser, sys
p = configparser.ConfigParser(strict=False, interpolation=None)
p.optionxform = str
p.read(sys.argv[1], encoding='utf-8')
n = 0
while p.get('Files', 'Source_File_%d' % (n + 1), fallback=''):
    n += 1
    for key in ('Caption_%d', 'WebTitle_%d', 'Rotation_%d', 'AudioFile_%d', 'Descr_%d_Line_1', 'Descr_%d_Line_2'):
        p.get('Files', key % n, fallback='')
)";

} // namespace

int main()
{
    // The temporary folder, with every album written into it, is removed when main returns.
    QTemporaryDir temp;
    // Empty when python3 is not on the path; the peer's column then shows -1.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    std::printf("%-42s %12s %12s\n", "album file", "ours (ms)", "python (ms)");
    for (const int photos : {4000, 16000}) {
        for (const bool perPhoto : {false, true}) {
            // The name holds the photo count and the flag as 0 or 1, for example album40001.CAT.
            const QString path = temp.filePath(QStringLiteral("album%1%2.CAT").arg(photos).arg(perPhoto));
            QFile file(path);
            // A file that cannot be written ends the run with 1 before anything is timed.
            if (!file.open(QIODevice::WriteOnly) || file.write(albumFile(photos, perPhoto)) < 0)
                return 1;
            file.close();
            size_t read = 0;
            // timeIt keeps the best of three runs; each run opens the file again and sets read.
            const double ours = timeIt([&] {
                const IniFile ini(path);
                read = ReadAlbumPart(ini, QString(), QString()).photos.size();
            });
            // A wrong count stops the run, so the time printed is only for a read that returned
            // every photo.
            if (read != size_t(photos)) {
                std::fprintf(stderr, "read %zu photos of %d\n", read, photos);
                return 1;
            }
            // The peer's time includes starting the interpreter, because the whole process is
            // timed.
            const double peer = python.isEmpty() ? -1 : timeIt([&] {
                RunProgram(python, {QStringLiteral("-c"), QLatin1String(PythonReader), path});
            });
            const QString label = QStringLiteral("%1 photos, %2 (%3 KB)")
                                      .arg(photos)
                                      .arg(perPhoto ? QStringLiteral("section per photo")
                                                    : QStringLiteral("one section"))
                                      .arg(QFileInfo(path).size() / 1024);
            std::printf("%-42s %12.1f %12.1f\n", qPrintable(label), ours, peer);
        }
    }
    return 0;
}
