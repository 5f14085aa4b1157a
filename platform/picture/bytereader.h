#pragma once

#include "platform/picture/pictureerror.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace picture {

// Bounds-checked reading of a picture file held in memory. Every read past the end throws
// PictureError naming the file, so a reader can trust each value it gets and only has to check
// what the values mean.
class ByteReader
{
public:
    ByteReader(const QByteArray &data, const QString &fileName)
        : ByteReader(reinterpret_cast<const uchar *>(data.constData()), data.size(), fileName)
    {
    }
    ByteReader(const uchar *data, qsizetype size, const QString &fileName)
        : m_data(data), m_size(size), m_fileName(fileName)
    {
    }

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    const QString &fileName() const { return m_fileName; }

    void seek(qsizetype pos)
    {
        if (pos < 0 || pos > m_size)
            truncated();
        m_pos = pos;
    }
    void skip(qsizetype count) { take(count); }

    // Advances over count bytes and returns where they start.
    const uchar *take(qsizetype count)
    {
        if (count < 0 || count > remaining())
            truncated();
        const uchar *p = m_data + m_pos;
        m_pos += count;
        return p;
    }
    // A reader over the next count bytes; this one moves past them.
    ByteReader sub(qsizetype count)
    {
        const uchar *p = take(count);
        return ByteReader(p, count, m_fileName);
    }
    // The rest of the data from here on, leaving this reader where it is.
    const uchar *here() const { return m_data + m_pos; }

    quint8 u8() { return *take(1); }
    quint16 u16le()
    {
        const uchar *p = take(2);
        return quint16(p[0] | p[1] << 8);
    }
    quint32 u32le()
    {
        const uchar *p = take(4);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32le() { return qint32(u32le()); }
    quint16 u16be()
    {
        const uchar *p = take(2);
        return quint16(p[0] << 8 | p[1]);
    }
    quint32 u32be()
    {
        const uchar *p = take(4);
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }
    quint64 u64be()
    {
        const quint64 high = u32be();
        return high << 32 | u32be();
    }
    bool startsWith(const char *bytes, qsizetype count) const
    {
        return remaining() >= count && std::memcmp(here(), bytes, size_t(count)) == 0;
    }

    // Refuses, before anything is allocated, data that cannot hold what the header promises.
    void expectAtLeast(qint64 count)
    {
        if (count > remaining())
            truncated();
    }

    [[noreturn]] void fail(const QString &reason) const { throw PictureError(m_fileName, reason); }
    [[noreturn]] void truncated() const { fail(QStringLiteral("The file is truncated or damaged")); }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QString m_fileName;
};

} // namespace picture
