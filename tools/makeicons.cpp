/*
 * Turns a pixel design and a vector drawing into one PNG per requested size plus a combined icon
 * file. The sizes are handled in command-line order, and the first failure ends the run, leaving
 * the PNGs already written in place. Pictures of up to 256 pixels are gathered along the way and
 * written together last. Exit code 2 marks wrong arguments, 1 a failure during the work.
 */
#include "iconset.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QImage>
#include <QTextStream>

namespace {

bool writeFile(const QString &path, const QByteArray &content, QTextStream &err)
{
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a short write
    // or a full disk leaves the previous icon file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        err << "tavrel-makeicons: cannot write " << path << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

}

// Draws the icon files kept in resources/icons/ from the design's pixel picture and vector
// drawing; the build target update-icons runs it with the sizes the install needs.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 4) {
        err << "Usage: tavrel-makeicons <design> <drawing> <folder> <size>...\n"
               "Writes tavrel-<size>.png for each size and tavrel.ico (every size up to 256) into <folder>:\n"
               "the pixel picture <design> at its own size, the vector drawing <drawing> (SVG) at the others.\n";
        return 2;
    }
    const QImage design(arguments[0]);
    if (design.isNull()) {
        err << "tavrel-makeicons: cannot read the design " << arguments[0] << '\n';
        return 1;
    }
    const QString drawing = arguments[1];
    const QDir folder(arguments[2]);
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "tavrel-makeicons: cannot make the folder " << arguments[2] << '\n';
        return 1;
    }
    QList<QImage> windowsPictures;
    // Sizes are parsed as they are reached, not beforehand: "16 32 x" writes two PNGs, then
    // returns 2 without touching tavrel.ico.
    for (const QString &argument : arguments.mid(3)) {
        bool ok = false;
        const int size = argument.toInt(&ok);
        if (!ok || size < 1) {
            err << "tavrel-makeicons: not a size: " << argument << '\n';
            return 2;
        }
        const IconPicture icon = iconPicture(design, drawing, size);
        if (icon.picture.isNull()) {
            err << "tavrel-makeicons: " << icon.error << '\n';
            return 1;
        }
        const QImage &picture = icon.picture;
        const QString path = folder.filePath(QStringLiteral("tavrel-%1.png").arg(size));
        if (!picture.save(path, "PNG")) {
            err << "tavrel-makeicons: cannot write " << path << '\n';
            return 1;
        }
        out << path << '\n';
        // The ICO directory holds width and height in one byte each, with 0 meaning 256, so larger
        // pictures get a PNG only.
        if (size <= 256)
            windowsPictures.append(picture);
    }
    const QString windowsIcon = folder.filePath(QStringLiteral("tavrel.ico"));
    if (!writeFile(windowsIcon, iconFile(windowsPictures), err))
        return 1;
    out << windowsIcon << '\n';
    return 0;
}
