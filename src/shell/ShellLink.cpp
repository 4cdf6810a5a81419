#include "ShellLink.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

namespace shell {

namespace {

constexpr quint32 HasLinkInfo = 0x00000002;
constexpr quint32 IsUnicode = 0x00000080;
constexpr quint32 FileAttributeArchive = 0x00000020;
constexpr quint32 VolumeIdAndLocalBasePath = 0x00000001;
constexpr quint32 DriveFixed = 3;
constexpr quint32 ShowNormal = 1;

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put64(QByteArray& out, quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

void set32(QByteArray& out, int at, quint32 v) { qToLittleEndian(v, out.data() + at); }

// 100-nanosecond steps since 1601-01-01 UTC; 0 means "not known".
quint64 fileTime(const QDateTime& t)
{
    if (!t.isValid())
        return 0;
    constexpr qint64 unixEpochIn1601 = 11644473600LL;
    const qint64 ms = t.toMSecsSinceEpoch();
    return quint64((ms + unixEpochIn1601 * 1000) * 10000);
}

// The path in the ANSI code page a Windows shell would use; letters outside it become '?'.
QByteArray ansi(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s)
        out.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    return out;
}

} // namespace

QByteArray shellLinkBytes(const QString& target)
{
    const QFileInfo info(target);
    const bool exists = info.exists();

    QByteArray out;
    // ShellLinkHeader
    put32(out, 0x4C);
    // CLSID 00021401-0000-0000-C000-000000000046
    put32(out, 0x00021401);
    put16(out, 0);
    put16(out, 0);
    out.append("\xC0\x00\x00\x00\x00\x00\x00\x46", 8);
    put32(out, HasLinkInfo | IsUnicode);
    put32(out, exists ? FileAttributeArchive : 0);
    const QDateTime born = exists ? info.birthTime() : QDateTime();
    const QDateTime written = exists ? info.lastModified() : QDateTime();
    put64(out, fileTime(born.isValid() ? born : written));
    put64(out, 0); // access time: it changes at every start and would make each link differ
    put64(out, fileTime(written));
    put32(out, exists ? quint32(qMin<qint64>(info.size(), 0xFFFFFFFF)) : 0);
    put32(out, 0); // icon index
    put32(out, ShowNormal);
    put16(out, 0); // hot key
    put16(out, 0);
    put32(out, 0);
    put32(out, 0);

    // LinkInfo with a fixed volume and the local base path, ANSI and Unicode.
    const int linkInfoStart = out.size();
    constexpr quint32 headerSize = 0x24;
    QByteArray volume;
    put32(volume, 0);          // size, set below
    put32(volume, DriveFixed);
    put32(volume, 0);          // serial number
    put32(volume, 0x10);       // label offset
    volume.append('\0');       // empty label
    set32(volume, 0, quint32(volume.size()));

    const QByteArray basePath = ansi(target) + '\0';
    QByteArray basePathUnicode;
    for (QChar c : target)
        put16(basePathUnicode, c.unicode());
    put16(basePathUnicode, 0);

    const quint32 volumeOffset = headerSize;
    const quint32 baseOffset = volumeOffset + quint32(volume.size());
    const quint32 suffixOffset = baseOffset + quint32(basePath.size());
    const quint32 baseUnicodeOffset = suffixOffset + 1;
    const quint32 suffixUnicodeOffset = baseUnicodeOffset + quint32(basePathUnicode.size());
    const quint32 linkInfoSize = suffixUnicodeOffset + 2;

    put32(out, linkInfoSize);
    put32(out, headerSize);
    put32(out, VolumeIdAndLocalBasePath);
    put32(out, volumeOffset);
    put32(out, baseOffset);
    put32(out, 0); // no network part
    put32(out, suffixOffset);
    put32(out, baseUnicodeOffset);
    put32(out, suffixUnicodeOffset);
    out.append(volume);
    out.append(basePath);
    out.append('\0');          // common path suffix
    out.append(basePathUnicode);
    put16(out, 0);             // common path suffix, Unicode
    Q_ASSERT(out.size() - linkInfoStart == int(linkInfoSize));

    put32(out, 0); // terminal block
    return out;
}

} // namespace shell
