/*
 * Supplies icon pictures at a wanted size and packs finished pictures into one icon file.
 * iconPicture takes the pixel design when its size fits and otherwise has renderedDrawing run an
 * outside program and read the PNG from its output. Their results carry an error text that is
 * empty on success. iconFile does no scaling.
 */
#include "iconset.h"

#include <QBuffer>
#include <QDataStream>
#include <QProcess>
#include <QStandardPaths>

IconPicture renderedDrawing(const QString &drawing, int size)
{
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (renderer.isEmpty())
        return {{}, QStringLiteral("rsvg-convert (Debian package librsvg2-bin) is needed")};
    QProcess process;
    process.start(renderer, {QStringLiteral("--width"), QString::number(size), QStringLiteral("--height"),
                             QString::number(size), QStringLiteral("--format"), QStringLiteral("png"), drawing});
    // The wait also fails if the program did not start or takes longer than 30 seconds. The exit
    // code means something only after a normal exit, so it is asked last.
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("rsvg-convert failed on %1: %2").arg(drawing, QString::fromLocal8Bit(process.readAllStandardError()))};
    const QImage picture = QImage::fromData(process.readAllStandardOutput(), "PNG");
    // Output that is no PNG gives a null picture of size 0 x 0, which fails this check as well.
    if (picture.size() != QSize(size, size))
        return {{}, QStringLiteral("rsvg-convert gave no %1-pixel picture of %2").arg(size).arg(drawing)};
    return {picture.convertToFormat(QImage::Format_ARGB32), {}};
}

IconPicture iconPicture(const QImage &design, const QString &drawing, int size)
{
    if (design.size() == QSize(size, size))
        return {design.convertToFormat(QImage::Format_ARGB32), {}};
    return renderedDrawing(drawing, size);
}

QByteArray iconFile(const QList<QImage> &pictures)
{
    QList<QByteArray> pngs;
    for (const QImage &picture : pictures) {
        Q_ASSERT(picture.width() <= 256 && picture.height() <= 256);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        pngs.append(png);
    }

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pictures.size());
    // The data starts behind the 6-byte header and 16 bytes for each picture, at 38 for two. If
    // the first PNG has 1000 bytes, the second lies at 1038.
    quint32 offset = 6 + 16 * pictures.size();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // A side of 256 is written as 0: the field holds one byte.
        out << quint8(pictures[i].width() & 0xff) << quint8(pictures[i].height() & 0xff) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(pngs[i].size()) << offset;
        offset += pngs[i].size();
    }
    // The order must match the offsets above. Written raw, because streaming a QByteArray would
    // put its length before the bytes.
    for (const QByteArray &png : pngs)
        out.writeRawData(png.constData(), png.size());
    return file;
}
