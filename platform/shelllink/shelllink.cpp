/*
 * Parses a Windows shell-link file into a ShellLink. fromFile reads a regular host file of at most
 * MaxFileSize bytes; fromBytes passes the bytes to ShellLinkParser. The parser walks the header,
 * ID list, LinkInfo, counted strings and extra-data blocks in file order, moving one position
 * m_pos forward. Reader gives each step a bounds-checked view, and any structure that overruns the
 * file makes the link invalid. chooseTarget then takes a target from the environment block,
 * LinkInfo or the ID list, in that order, and refuses Darwin links and network targets.
 */
#include "platform/shelllink/shelllink.h"

#include "platform/fileio/windows1252.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shelllink {

namespace {

// Header fields and flags of the published shell-link format.
constexpr quint32 HeaderSize = 0x4C;
// These 16 bytes must appear at header offset 4 and are compared byte for byte.
constexpr unsigned char LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// A root shell-folder item must carry these bytes at its offset 4 to be accepted.
constexpr unsigned char MyComputerClsid[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                               0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

// Bits of the header's flags word at offset 20. The five string flags are read in the order
// readStrings lists them.
constexpr quint32 HasLinkTargetIdList = 0x1;
constexpr quint32 HasLinkInfo = 0x2;
constexpr quint32 HasName = 0x4;
constexpr quint32 HasRelativePath = 0x8;
constexpr quint32 HasWorkingDir = 0x10;
constexpr quint32 HasArguments = 0x20;
constexpr quint32 HasIconLocation = 0x40;
constexpr quint32 IsUnicode = 0x80;
constexpr quint32 ForceNoLinkInfo = 0x100;
constexpr quint32 HasExpString = 0x200;
constexpr quint32 HasDarwinId = 0x1000;

// Bits of the flags word at offset 8 of the LinkInfo block.
constexpr quint32 VolumeIdAndLocalBasePath = 0x1;
constexpr quint32 CommonNetworkRelativeLinkAndPathSuffix = 0x2;

constexpr quint32 EnvironmentBlockSignature = 0xA0000001;
constexpr quint32 DarwinBlockSignature = 0xA0000006;
// 8 bytes of size and signature, plus a 260-byte ANSI field, plus a 520-byte UTF-16 field: 8 + 260
// + 520 = 788 = 0x314.
constexpr quint32 EnvironmentBlockSize = 0x314;
constexpr quint32 FileEntryExtensionSignature = 0xBEEF0004;

// Strings in the system code page: read as UTF-8 where they are valid UTF-8
// (what Wine writes on a UTF-8 host), else as Windows-1252.
QString decodeAnsi(QByteArrayView bytes)
{
    return fileio::decodeUtf8OrWindows1252(bytes);
}

// A bounds-checked view of the file; every read says whether it fitted.
class Reader
{
public:
    // The view does not own the bytes, so they must outlive the Reader and every slice taken from
    // it.
    explicit Reader(QByteArrayView data) : m_data(data) {}

    qsizetype size() const { return m_data.size(); }

    bool fits(qsizetype offset, qsizetype length) const
    {
        // Comparing length with size - offset, rather than adding offset + length, cannot
        // overflow. With size 10: offset 8 and length 2 fits, length 3 does not, and offset 10
        // with length 0 fits as an empty read at the end.
        return offset >= 0 && length >= 0 && offset <= m_data.size() && length <= m_data.size() - offset;
    }

    bool u16(qsizetype offset, quint32 &value) const
    {
        if (!fits(offset, 2))
            return false;
        // Little-endian: bytes 4C 00 give 0x4C.
        value = byteAt(offset) | (byteAt(offset + 1) << 8);
        return true;
    }

    bool u32(qsizetype offset, quint32 &value) const
    {
        if (!fits(offset, 4))
            return false;
        value = byteAt(offset) | (byteAt(offset + 1) << 8) | (byteAt(offset + 2) << 16)
                | (quint32(byteAt(offset + 3)) << 24);
        return true;
    }

    bool bytesEqual(qsizetype offset, const unsigned char *expected, qsizetype length) const
    {
        return fits(offset, length) && std::memcmp(m_data.data() + offset, expected, length) == 0;
    }

    // Does no check of its own. Every caller first confirms with fits that the range lies inside
    // the view, as sliced requires.
    Reader slice(qsizetype offset, qsizetype length) const { return Reader(m_data.sliced(offset, length)); }

    // Position of the first NUL byte from offset on; -1 when there is none.
    qsizetype nulAfter(qsizetype offset) const
    {
        // An offset equal to the size passes fits; indexOf then finds nothing and returns -1.
        if (!fits(offset, 0))
            return -1;
        return m_data.indexOf('\0', offset);
    }

    // A NUL-terminated single-byte string that must end inside the view.
    bool ansiString(qsizetype offset, QString &text) const
    {
        const qsizetype end = nulAfter(offset);
        if (end < 0)
            return false;
        text = decodeAnsi(m_data.sliced(offset, end - offset));
        return true;
    }

    // A NUL-terminated UTF-16LE string that must end inside the view.
    bool unicodeString(qsizetype offset, QString &text) const
    {
        QString result;
        // Reads two bytes at a time until a zero unit. Running out of view first is a failure, so
        // an unterminated name is rejected rather than cut short.
        for (qsizetype at = offset;; at += 2) {
            quint32 unit = 0;
            if (!u16(at, unit))
                return false;
            if (unit == 0)
                break;
            result.append(QChar(char16_t(unit)));
        }
        text = result;
        return true;
    }

    // A string of a fixed-size field, cut at its first NUL.
    QString fixedAnsi(qsizetype offset, qsizetype length) const
    {
        // No bounds check here. The only caller passes a field inside a block already checked
        // against the file. "C:\x", a NUL and trailing junk decode to "C:\x".
        QByteArrayView field = m_data.sliced(offset, length);
        const qsizetype nul = field.indexOf('\0');
        return decodeAnsi(nul < 0 ? field : field.first(nul));
    }

    QString fixedUnicode(qsizetype offset, qsizetype length) const
    {
        QString text;
        // Only whole two-byte units inside the field are read; an odd last byte is dropped. The
        // field needs no NUL.
        for (qsizetype at = offset; at + 1 < offset + length; at += 2) {
            const char16_t unit = char16_t(byteAt(at) | (byteAt(at + 1) << 8));
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        return text;
    }

    // count is in characters, so 5 UTF-16 characters are 10 bytes. The UTF-16 form stops at an
    // embedded NUL; the ANSI form keeps all count bytes.
    QString countedString(qsizetype offset, quint32 count, bool unicode) const
    {
        if (unicode)
            return fixedUnicode(offset, qsizetype(count) * 2);
        return decodeAnsi(m_data.sliced(offset, count));
    }

private:
    // Read as unsigned so that bytes above 0x7F do not sign-extend into the shifts.
    quint32 byteAt(qsizetype offset) const { return static_cast<unsigned char>(m_data[offset]); }

    QByteArrayView m_data;
};

bool isDriveRoot(const QString &name)
{
    // Accepts "C:" or "C:\" with an ASCII letter only; "1:" and "é:" are refused.
    return (name.size() == 2 || (name.size() == 3 && name[2] == u'\\')) && name[0].isLetter()
           && name[0].unicode() < 0x80 && name[1] == u':';
}

bool isNetworkPath(const QString &path)
{
    // Both the backslash form and the slash form of a two-separator prefix count as network paths.
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

// Offset of the long name inside a file entry's extension block, by the
// block's version; 0 when the version is not one we know.
qsizetype longNameOffset(quint32 version)
{
    // Version 5 gives 18, version 9 or higher gives 46, and versions below 3 give 0.
    if (version >= 3 && version < 7)
        return 18;
    if (version == 7)
        return 38;
    if (version == 8)
        return 42;
    if (version >= 9)
        return 46;
    return 0;
}

// The name of one file-system item: the long name of its extension block when
// it has a readable one, else its primary name (which may be an 8.3 name).
bool fileEntryName(const Reader &item, quint32 type, QString &name)
{
    constexpr qsizetype PrimaryNameOffset = 14;
    // Bit 0x04 of the item type marks a UTF-16 primary name.
    const bool unicodeName = (type & 0x04) != 0;
    QString primary;
    if (unicodeName ? !item.unicodeString(PrimaryNameOffset, primary) : !item.ansiString(PrimaryNameOffset, primary))
        return false;
    // An empty primary name makes the item unreadable, which ends the ID-list walk.
    if (primary.isEmpty())
        return false;
    name = primary;

    // The extension block follows the primary name and its NUL, at an even offset.
    qsizetype ext = unicodeName ? PrimaryNameOffset + (primary.size() + 1) * 2 : item.nulAfter(PrimaryNameOffset) + 1;
    ext += ext & 1;

    quint32 extSize = 0, version = 0, signature = 0;
    // A missing or malformed extension is not an error; the primary name stands.
    if (!item.u16(ext, extSize) || !item.u16(ext + 2, version) || !item.u32(ext + 4, signature))
        return true;
    if (signature != FileEntryExtensionSignature || !item.fits(ext, extSize))
        return true;
    const qsizetype offset = longNameOffset(version);
    // The long name must start inside the block, or it is ignored.
    if (offset == 0 || qsizetype(extSize) <= offset)
        return true;
    QString longName;
    // Slicing to extSize stops the long-name read from running past the block.
    if (item.slice(ext, extSize).unicodeString(offset, longName) && !longName.isEmpty())
        name = longName;
    return true;
}

} // namespace

// Walks the file once; any structure that does not fit the file makes it not a shortcut.
class ShellLinkParser
{
public:
    explicit ShellLinkParser(QByteArrayView data) : m_file(data) {}

    ShellLink parse()
    {
        ShellLink link;
        // Each step starts at the m_pos left by the one before, so this order must match file
        // order. The first failure returns the default link, which is invalid.
        if (!readHeader() || !readIdList() || !readLinkInfo() || !readStrings() || !readExtraData())
            return link;
        // A link with no usable target is still valid and keeps its arguments and working folder.
        link.m_valid = true;
        link.m_arguments = m_arguments;
        link.m_workingDir = m_workingDir;
        chooseTarget(link);
        return link;
    }

private:
    bool readHeader()
    {
        quint32 size = 0;
        // The size field must equal 0x4C, and all 76 bytes must be present.
        if (!m_file.u32(0, size) || size != HeaderSize || !m_file.fits(0, HeaderSize))
            return false;
        if (!m_file.bytesEqual(4, LinkClsid, 16))
            return false;
        // This read cannot fail, because 24 bytes lie within the 76 already checked.
        m_file.u32(20, m_flags);
        m_pos = HeaderSize;
        return true;
    }

    bool readIdList()
    {
        if (!(m_flags & HasLinkTargetIdList))
            return true;
        quint32 size = 0;
        // The 16-bit size counts the bytes after the size field itself.
        if (!m_file.u16(m_pos, size) || !m_file.fits(m_pos + 2, size))
            return false;
        m_idList = {m_pos + 2, size};
        m_pos += 2 + size;
        return true;
    }

    bool readLinkInfo()
    {
        if (!(m_flags & HasLinkInfo))
            return true;
        quint32 size = 0;
        // The size includes its own four bytes, and 0x1C is the smallest LinkInfo header.
        if (!m_file.u32(m_pos, size) || size < 0x1C || !m_file.fits(m_pos, size))
            return false;
        m_linkInfo = {m_pos, size};
        m_pos += size;
        return true;
    }

    bool readStrings()
    {
        const bool unicode = m_flags & IsUnicode;
        // The strings follow in this fixed order, each as a 16-bit character count and its text. A
        // UTF-16 count of 5 moves m_pos by 12. Strings that are not kept still have to fit.
        const quint32 present[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
        for (quint32 flag : present) {
            if (!(m_flags & flag))
                continue;
            quint32 count = 0;
            if (!m_file.u16(m_pos, count))
                return false;
            const qsizetype length = qsizetype(count) * (unicode ? 2 : 1);
            if (!m_file.fits(m_pos + 2, length))
                return false;
            const QString text = m_file.countedString(m_pos + 2, count, unicode);
            if (flag == HasWorkingDir)
                m_workingDir = text;
            else if (flag == HasArguments)
                m_arguments = text;
            m_pos += 2 + length;
        }
        return true;
    }

    bool readExtraData()
    {
        // A file cut short anywhere, even before its terminal block, is not read.
        for (;;) {
            quint32 size = 0;
            if (!m_file.u32(m_pos, size))
                return false;
            // A size below 4 marks the terminal block, which ends the walk successfully.
            if (size < 4)
                return true; // terminal block
            quint32 signature = 0;
            // A block must be at least 8 bytes to hold its signature. Because the size includes
            // the size field itself, m_pos always moves forward and the loop ends.
            if (size < 8 || !m_file.fits(m_pos, size) || !m_file.u32(m_pos + 4, signature))
                return false;
            // An environment block shorter than 0x314 is skipped rather than rejected.
            if (signature == EnvironmentBlockSignature && size >= EnvironmentBlockSize)
                readEnvironmentBlock(m_file.slice(m_pos, size));
            else if (signature == DarwinBlockSignature)
                m_darwin = true;
            m_pos += size;
        }
    }

    void readEnvironmentBlock(const Reader &block)
    {
        // The UTF-16 field at offset 268 is preferred; the ANSI field at offset 8 is used only
        // when it is empty.
        const QString unicode = block.fixedUnicode(8 + 260, 520);
        m_environmentTarget = unicode.isEmpty() ? block.fixedAnsi(8, 260) : unicode;
    }

    void chooseTarget(ShellLink &link) const
    {
        // A Darwin ID, given by a flag or a block, leaves the link valid but with no target.
        if ((m_flags & HasDarwinId) || m_darwin)
            return;
        QString target;
        ShellLink::TargetSource source = ShellLink::TargetSource::None;
        bool network = false;
        if ((m_flags & HasExpString) && !m_environmentTarget.isEmpty()) {
            target = m_environmentTarget;
            source = ShellLink::TargetSource::Environment;
        }
        // ForceNoLinkInfo overrides HasLinkInfo.
        if (target.isEmpty() && (m_flags & HasLinkInfo) && !(m_flags & ForceNoLinkInfo)) {
            target = linkInfoTarget(network);
            source = ShellLink::TargetSource::LinkInfo;
        }
        // The ID list is tried only when LinkInfo gave nothing and did not mark the link as
        // network.
        if (target.isEmpty() && !network && (m_flags & HasLinkTargetIdList)) {
            target = idListTarget(network);
            source = ShellLink::TargetSource::IdList;
        }
        if (network || target.isEmpty() || isNetworkPath(target))
            return;
        link.m_target = target;
        link.m_source = source;
    }

    // LinkInfo's local base path followed by its common path suffix; a link
    // that only has the network part is a network target.
    QString linkInfoTarget(bool &network) const
    {
        // These four reads always fit, because readLinkInfo required at least 0x1C bytes.
        const Reader info = m_file.slice(m_linkInfo.offset, m_linkInfo.size);
        quint32 headerSize = 0, flags = 0, baseOffset = 0, suffixOffset = 0;
        info.u32(4, headerSize);
        info.u32(8, flags);
        info.u32(16, baseOffset);
        info.u32(24, suffixOffset);
        if (headerSize < 0x1C || headerSize > quint32(info.size()))
            return {};
        if (!(flags & VolumeIdAndLocalBasePath)) {
            network = (flags & CommonNetworkRelativeLinkAndPathSuffix) != 0;
            return {};
        }
        quint32 baseOffsetUnicode = 0, suffixOffsetUnicode = 0;
        // Only a header of at least 0x24 bytes holds the UTF-16 offsets; otherwise they stay 0,
        // meaning absent.
        if (headerSize >= 0x24) {
            info.u32(28, baseOffsetUnicode);
            info.u32(32, suffixOffsetUnicode);
        }
        // Strings live after the header; an offset into it is not a string.
        auto outsideHeader = [headerSize](quint32 offset) { return offset == 0 || offset >= headerSize; };
        // A local base path is required, so its ANSI offset may not be 0. The other offsets may be
        // 0 for absent, but not inside the header.
        if (baseOffset < headerSize || !outsideHeader(suffixOffset) || !outsideHeader(baseOffsetUnicode)
            || !outsideHeader(suffixOffsetUnicode))
            return {};
        QString base, suffix;
        const bool baseRead = baseOffsetUnicode ? info.unicodeString(baseOffsetUnicode, base)
                                                : info.ansiString(baseOffset, base);
        if (!baseRead)
            return {};
        bool suffixRead = true;
        if (suffixOffsetUnicode)
            suffixRead = info.unicodeString(suffixOffsetUnicode, suffix);
        else if (suffixOffset)
            suffixRead = info.ansiString(suffixOffset, suffix);
        if (!suffixRead)
            return {};
        // Joins with exactly one backslash: "C:\dir" and "a.txt" give "C:\dir\a.txt", and "C:\"
        // and "a.txt" give "C:\a.txt".
        if (!base.isEmpty() && !suffix.isEmpty() && !base.endsWith(u'\\') && !suffix.startsWith(u'\\'))
            base += u'\\';
        return base + suffix;
    }

    // The drive root and the file-system items of the ID list, as far as they
    // can be read. Shell folders other than My Computer have no path.
    QString idListTarget(bool &network) const
    {
        const Reader list = m_file.slice(m_idList.offset, m_idList.size);
        QString drive;
        QStringList names;
        qsizetype pos = 0;
        quint32 itemSize = 0;
        // A zero-size item or the end of the list ends the walk. A bad item stops it early, but
        // the names read so far are kept.
        while (list.u16(pos, itemSize) && itemSize != 0) {
            if (itemSize < 3 || !list.fits(pos, itemSize))
                break;
            const Reader item = list.slice(pos, itemSize);
            quint32 type = 0;
            item.u16(2, type);
            // The item type is the low byte of the word at offset 2.
            type &= 0xFF;
            if (!readItem(item, type, drive, names, network))
                break;
            pos += itemSize;
        }
        if (network || drive.isEmpty())
            return {};
        // left(2) turns both "C:" and "C:\" into "C:". With the names "Users" and "x.txt", the
        // result is "C:\Users\x.txt"; with no names, it is "C:\".
        QString path = drive.left(2) + u'\\';
        return path + names.join(u'\\');
    }

    static bool readItem(const Reader &item, quint32 type, QString &drive, QStringList &names, bool &network)
    {
        // Only a My Computer root is accepted, and only before any drive or name.
        if (type == 0x1F) {
            const bool myComputer = item.bytesEqual(4, MyComputerClsid, 16);
            return myComputer && drive.isEmpty() && names.isEmpty();
        }
        // Bits 0x70 choose the kind: 0x20 is read as a drive root, 0x30 as a named entry, and 0x40
        // marks a network item.
        switch (type & 0x70) {
        case 0x20: {
            QString name;
            // Only one drive is allowed, and it must be a drive root read as ANSI at offset 3.
            if (!drive.isEmpty() || !item.ansiString(3, name) || !isDriveRoot(name))
                return false;
            drive = name;
            return true;
        }
        case 0x30: {
            QString name;
            // Named entries are accepted only after a drive.
            if (drive.isEmpty() || !fileEntryName(item, type, name))
                return false;
            names.append(name);
            return true;
        }
        case 0x40: network = true; return false;
        default: return false;
        }
    }

    struct Span
    {
        qsizetype offset = 0;
        qsizetype size = 0;
    };

    Reader m_file;
    quint32 m_flags = 0;
    // Offset of the next unread byte in the file.
    qsizetype m_pos = 0;
    Span m_idList;
    Span m_linkInfo;
    QString m_arguments;
    QString m_workingDir;
    QString m_environmentTarget;
    bool m_darwin = false;
};

ShellLink ShellLink::fromBytes(const QByteArray &bytes)
{
    // Oversized input is rejected before any parsing.
    if (bytes.size() > MaxFileSize)
        return {};
    return ShellLinkParser(bytes).parse();
}

ShellLink ShellLink::fromFile(const QString &hostPath)
{
    const QByteArray path = QFile::encodeName(hostPath);
    // Opening a device can have effects of its own (a tape rewinds): look first,
    // then check again on the descriptor in case the entry changed in between.
    struct stat before
    {
    };
    // stat follows symbolic links, so only a link to a regular file passes.
    if (::stat(path.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return {};
    // O_NONBLOCK keeps open from blocking if a FIFO has replaced the file since stat.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st
    {
    };
    // This checks the object actually opened, not the path.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxFileSize;
    if (ok) {
        // Read until end of file rather than trusting st_size: the file may change under us.
        bytes.resize(MaxFileSize + 1);
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            // A read of zero bytes is the end of the file and succeeds; any other error fails the
            // whole read.
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            filled += got;
        }
        bytes.truncate(filled);
    }
    ::close(fd);
    if (!ok)
        return {};
    return fromBytes(bytes);
}

} // namespace shelllink
