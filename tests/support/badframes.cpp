/*
 * Makes damaged or unusual JPEG data, paired with the message expected of a decoder, and paths
 * that are something other than a readable plain file. A noisy but repeatable picture is encoded,
 * the marker segments before its scan are walked to find offsets, and single fields or stretches
 * of bytes are then changed there. The patching helpers take those offsets as found, so they need
 * input with a frame header. Message texts that count bytes or name markers depend on the encoded
 * picture staying the same.
 */
#include "badframes.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace BadFrames {

namespace {

// Goes through unsigned char because plain char may be signed: 0xff would otherwise come out as -1
// and match no marker test.
int byteAt(const QByteArray &bytes, qsizetype offset)
{
    return static_cast<unsigned char>(bytes.at(offset));
}

// The length is big-endian and counts its own two bytes but not the marker's two. Bytes 00 10 give
// 16, so the next marker lies 18 bytes after this one.
int segmentLength(const QByteArray &jpeg, qsizetype marker)
{
    return byteAt(jpeg, marker + 2) << 8 | byteAt(jpeg, marker + 3);
}

// Overwrites two bytes in place, high byte first, so the value must fit 16 bits: 60000 becomes ea
// 60.
void putWord(QByteArray &bytes, qsizetype offset, int value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xff);
}

bool isFrameHeader(int code)
{
    // SOF0 to SOF15, less DHT (0xc4), JPG (0xc8) and DAC (0xcc).
    return code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
}

// The marker segments before the first scan's data: the offset of each marker.
QList<qsizetype> headerSegments(const QByteArray &jpeg)
{
    QList<qsizetype> segments;
    // Skips the two-byte start marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && byteAt(jpeg, at) == 0xff) {
        segments.append(at);
        // The scan header is listed too, but the walk ends there, since entropy-coded data follows
        // it instead of another segment with a length.
        if (byteAt(jpeg, at + 1) == 0xda)
            break;
        at += 2 + segmentLength(jpeg, at);
    }
    return segments;
}

QByteArray jpegOf(const QImage &picture, const JpegOptions &options = {})
{
    return encodeJpeg(picture, options);
}

}

QImage texturedPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // A fixed seed gives the same grain in every run, which the expected byte counts rely on.
    quint32 noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            // The top six bits give 0 to 63; the low bits of such a generator repeat after short
            // periods.
            const int grain = int(noise >> 26);
            picture.setPixel(x, y, qRgb((x * 3 + grain) & 0xff, (y * 5 + grain) & 0xff, (x * y + grain) & 0xff));
        }
    }
    return picture;
}

qsizetype markerOffset(const QByteArray &jpeg, int code)
{
    for (const qsizetype segment : headerSegments(jpeg)) {
        if (byteAt(jpeg, segment + 1) == code)
            return segment;
    }
    return -1;
}

// Accepts every frame type, so the patches work on progressive files as well as baseline ones.
qsizetype frameHeaderOffset(const QByteArray &jpeg)
{
    for (const qsizetype segment : headerSegments(jpeg)) {
        if (isFrameHeader(byteAt(jpeg, segment + 1)))
            return segment;
    }
    return -1;
}

qsizetype firstScanData(const QByteArray &jpeg)
{
    // Adding the scan header's own length leads to the first entropy-coded byte; -1 is passed on
    // if there is no scan.
    const qsizetype scan = markerOffset(jpeg, 0xda);
    return scan < 0 ? -1 : scan + 2 + segmentLength(jpeg, scan);
}

QByteArray withDeclaredSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = frameHeaderOffset(jpeg);
    // After marker (2), length (2) and precision (1) comes the height at 5, then the width at 7.
    // The scan data stays as it was, so a small file can claim a huge picture.
    putWord(jpeg, sof + 5, height);
    putWord(jpeg, sof + 7, width);
    return jpeg;
}

QByteArray withPrecision(QByteArray jpeg, int bits)
{
    jpeg[frameHeaderOffset(jpeg) + 4] = char(bits);
    return jpeg;
}

QByteArray withComponentCount(const QByteArray &jpeg, int count)
{
    const qsizetype sof = frameHeaderOffset(jpeg);
    // Taken from the old length, before the copied header gets its new one: 8 + 3 * 9 = 35 for
    // nine components.
    const qsizetype end = sof + 2 + segmentLength(jpeg, sof);
    // Precision and size stay; every component is full size and uses table 0.
    QByteArray header = jpeg.mid(sof, 10);
    putWord(header, 2, 8 + 3 * count);
    header[9] = char(count);
    for (int id = 1; id <= count; ++id)
        header += QByteArray(1, char(id)) + QByteArray::fromHex("1100");
    return jpeg.left(sof) + header + jpeg.mid(end);
}

QList<Case> undecodable()
{
    const QByteArray good = jpegOf(texturedPicture());
    const qsizetype sof = frameHeaderOffset(good);
    const qsizetype scan = firstScanData(good);
    // The file ends with the two-byte end marker, so the middle is measured over scan data alone.
    const qsizetype eoi = good.size() - 2;
    const qsizetype middle = scan + (eoi - scan) / 2;

    QByteArray lossless = good;
    lossless[sof + 1] = char(0xc3);

    // Stuffed 0xff bytes are all one bits, which is no code of the standard Huffman
    // tables: the rest of the scan decodes out of step and ends with bytes to spare.
    QByteArray corrupt = good;
    // Writes 32 pairs of ff 00. The zero marks the 0xff as data; without it the decoder would see
    // a marker.
    for (qsizetype at = middle; at < middle + 64; at += 2) {
        corrupt[at] = char(0xff);
        corrupt[at + 1] = char(0x00);
    }

    JpegOptions restarts;
    restarts.restartRows = 1;
    QByteArray wrongRestart = jpegOf(texturedPicture(), restarts);
    // Restart markers count up from 0xd0, so the second is 0xd1. Searching from the scan data
    // avoids a chance match in the tables, and data bytes of 0xff are followed by zero there.
    const qsizetype secondRestart = wrongRestart.indexOf("\xff\xd1", firstScanData(wrongRestart));
    wrongRestart[secondRestart + 1] = char(0xd5);

    // Progressive decoding keeps the coefficients of the whole picture. At 7000 x 5700 the 39.9
    // megapixels pass the size limit, but four full-size components at two bytes a coefficient
    // take about 319 million bytes.
    JpegOptions cmykProgressive;
    cmykProgressive.colour = JpegOptions::Colour::Cmyk;
    cmykProgressive.sampling = JpegOptions::Sampling::S444;
    cmykProgressive.progressive = true;
    JpegOptions wideProgressive;
    wideProgressive.progressive = true;
    JpegOptions manyScans;
    manyScans.scans = JpegOptions::Scans::PerBit;

    // The luma scan of a sequential file, repeated: libjpeg decodes every copy again.
    JpegOptions perComponent;
    perComponent.scans = JpegOptions::Scans::PerComponent;
    const QByteArray sequential = jpegOf(texturedPicture(), perComponent);
    const qsizetype firstScan = markerOffset(sequential, 0xda);
    // Starting after the first scan's header finds the next scan, not the first again. The part
    // before it holds one copy, and 149 more make 150.
    const qsizetype secondScan = sequential.indexOf("\xff\xda", firstScanData(sequential));
    const QByteArray repeated = sequential.left(secondScan) + sequential.mid(firstScan, secondScan - firstScan).repeated(149)
        + sequential.mid(secondScan);

    const QString tooLarge = QStringLiteral("Picture of %1 x %2 pixels is larger than a frame may be (at most 16384 x 16384 and 40 megapixels)");
    // The size cases hit separate limits: 8000 x 6000 has allowed sides but 48 megapixels, while
    // 16500 x 8 has few pixels but too long a side.
    return {
        {"empty file", {}, "Empty input file"},
        {"text file", "This is a text file, not a picture.\n", "Not a JPEG file: starts with 0x54 0x68"},
        {"cut off in its header", good.left(sof + 6), "Premature end of JPEG file"},
        {"nine components", withComponentCount(good, 9), "Unsupported number of colour components: 9"},
        {"eleven components", withComponentCount(good, 11), "Too many color components: 11, max 10"},
        {"unknown marker", good.left(2) + QByteArray::fromHex("ffde00040000") + good.mid(2), "Unsupported marker type 0xde"},
        {"lossless process", lossless, "Unsupported JPEG process: SOF type 0xc3"},
        {"zero width", withDeclaredSize(good, 0, 120), "Empty JPEG image (DNL not supported)"},
        {"tables but no image", good.left(sof) + "\xff\xd9", "JPEG datastream contains no image"},
        {"12-bit samples", withPrecision(good, 12), "Unsupported JPEG data precision 12"},
        {"cut off mid-scan", good.left(middle), "Premature end of JPEG file"},
        {"corrupt entropy data", corrupt, "Corrupt JPEG data: 110 extraneous bytes before marker 0xd9"},
        {"restart marker out of order", wrongRestart, "Corrupt JPEG data: found marker 0xd5 instead of RST1"},
        {"scan data missing its middle", good.left(middle - 200) + good.mid(middle + 200), "Corrupt JPEG data: premature end of data segment"},
        {"tiny file declaring 60000 x 60000", withDeclaredSize(good, 60000, 60000), tooLarge.arg(60000).arg(60000)},
        {"tiny file declaring 48 megapixels", withDeclaredSize(good, 8000, 6000), tooLarge.arg(8000).arg(6000)},
        {"real progressive picture wider than a frame", jpegOf(texturedPicture({16500, 8}), wideProgressive), tooLarge.arg(16500).arg(8)},
        {"progressive CMYK needing too much working memory", withDeclaredSize(jpegOf(texturedPicture({64, 48}), cmykProgressive), 7000, 5700),
         "Picture of 7000 x 5700 pixels needs more working memory than a frame may use (256 MB)"},
        {"2112 scans", jpegOf(texturedPicture({64, 48}), manyScans), "JPEG image has more than 100 scans"},
        {"sequential scan repeated 150 times", repeated, "JPEG image has more than 100 scans"},
    };
}

QList<Case> headerWarnings(const QByteArray &good)
{
    QByteArray jfif2 = good;
    const qsizetype app0 = markerOffset(good, 0xe0);
    // Skips marker and length (4) and the five-byte identifier. The minor version stays 1, hence
    // "2.01" in the message.
    jfif2[app0 + 4 + 5] = char(2); // the major version after "JFIF\0"

    const qsizetype sof = frameHeaderOffset(good);
    // An Adobe segment whose colour transform code no version of the format knows.
    const QByteArray adobe = QByteArray::fromHex("ffee000e") + "Adobe" + QByteArray::fromHex("006400000000" "07");
    // An ICC segment numbered 0 of 0, which no profile can be.
    const QByteArray icc = QByteArray::fromHex("ffe20014") + QByteArray("ICC_PROFILE", 12) + QByteArray::fromHex("0000") + "icc!";
    // Inserted segments must declare their true length, or the decoder would lose its place: the
    // Adobe one has 2 + 5 + 7 = 14 (0x0e), the ICC one 2 + 12 + 2 + 4 = 20 (0x14).
    return {
        {"unknown JFIF revision", jfif2, "Warning: unknown JFIF revision number 2.01"},
        {"junk after the start marker", good.left(2) + "JUNKJUNK" + good.mid(2), "Corrupt JPEG data: 8 extraneous bytes before marker 0xe0"},
        {"junk before the frame header", good.left(sof) + "JUNK" + good.mid(sof), "Corrupt JPEG data: 4 extraneous bytes before marker 0xc0"},
        // In place of the JFIF segment, which would settle the colour space before the Adobe one.
        {"unknown Adobe colour transform", good.left(2) + adobe + good.mid(app0 + 2 + segmentLength(good, app0)),
         "Unknown Adobe color transform code 7"},
        {"bogus ICC segment", good.left(2) + icc + good.mid(2), QString()},
    };
}

bool canMakeNotPlain(NotPlain kind)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(kind);
    return true;
#else
    // Pipes and device links are made on Unix alone, so a caller can ask here before counting on
    // them.
    return kind == NotPlain::Folder;
#endif
}

bool makeNotPlain(NotPlain kind, const QString &path)
{
    switch (kind) {
    case NotPlain::Folder:
        return QDir().mkpath(path);
    case NotPlain::NamedPipe:
#ifdef Q_OS_UNIX
        // Fails if something already exists at the path, whereas the folder case accepts an
        // existing folder.
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
#else
        return false;
#endif
    case NotPlain::Device:
#ifdef Q_OS_UNIX
        // A symbolic link is enough, as opening it reaches the device, and creating a device node
        // would need privileges.
        return QFile::link(QStringLiteral("/dev/zero"), path);
#else
        return false;
#endif
    case NotPlain::Unreadable: {
        QFile file(path);
        // The content is a real JPEG, so only the permissions can stop a reader. They are cleared
        // last, once the file is open and written; root on Unix can still read it.
        return file.open(QIODevice::WriteOnly) && file.write(jpegOf(texturedPicture())) > 0
            && file.setPermissions(QFileDevice::Permissions());
    }
    }
    return false;
}

}
