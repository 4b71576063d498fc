#pragma once

#include "jpegwriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Damaged and hostile frame files, each made from a good JPEG that is encoded here
// and then cut, corrupted or given a rewritten header field.
namespace BadFrames {

// A picture with detail everywhere, so that its JPEG has real entropy-coded data.
QImage texturedPicture(QSize size = {160, 120});

// The offset of the first marker `code` (0xc0 for SOF0, ...) before the image data; -1 if none.
qsizetype markerOffset(const QByteArray &jpeg, int code);
// The offset of the first frame header, whatever its coding process; -1 if none.
qsizetype frameHeaderOffset(const QByteArray &jpeg);
// Where the entropy-coded data of the first scan begins.
qsizetype firstScanData(const QByteArray &jpeg);

// The same file with its frame header rewritten.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height);
QByteArray withPrecision(QByteArray jpeg, int bits);
QByteArray withComponentCount(const QByteArray &jpeg, int count);

struct Case
{
    QString name;
    QByteArray bytes;
    QString reason; // what the decoder says about it
};

// Files that no frame may be decoded from, with the decoder's reason for each.
QList<Case> undecodable();

// A good JPEG given header segments that libjpeg warns about although the picture
// decodes whole; `reason` is the warning, if libjpeg gives one.
QList<Case> headerWarnings(const QByteArray &good);

// Things named like a frame file that are not a plain readable file.
enum class NotPlain { Folder, NamedPipe, Device, Unreadable };

// Whether this platform has that kind: pipes and devices in a folder and permission bits
// are POSIX's.
bool canMakeNotPlain(NotPlain kind);

// Puts one at `path`; false if it could not be made.
bool makeNotPlain(NotPlain kind, const QString &path);

}
