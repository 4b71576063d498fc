#pragma once

#include "jpegwriter.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

class FrameDecoder;
class QWidget;

namespace TestFrames {

// A colour of its own for every frame number, far enough apart to survive JPEG.
QColor colourOf(int frame);

// A picture filled with colourOf(frame).
QImage pictureOf(int frame, QSize size = {64, 48});

// Writes <folder>/picture<N>.jpg for N in [first, last], each filled with colourOf(N).
// Creates the folder. Returns false if anything could not be written.
bool writeFrames(const QString &folder, int first, int last, QSize size = {64, 48}, const JpegOptions &options = {});

// Decodes JPEG bytes held in a QByteArray.
std::optional<QString> decode(FrameDecoder &decoder, const QByteArray &bytes, QSize cover, QImage &picture);

// The frame numbers first to last, in order.
QList<int> range(int first, int last);

// Writes arbitrary bytes to <folder>/picture<N>.jpg.
bool writeFrameBytes(const QString &folder, int frame, const QByteArray &bytes);

// Whether a shown picture carries colourOf(frame) at its centre (JPEG tolerance).
bool shows(const QImage &picture, int frame);

// The application-modal box that is open now, if any.
QWidget *openModalBox();

// Closes every open modal box, answering none of them.
void closeModalBoxes();

}
