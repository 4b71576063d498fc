/*
 * Holds what both platform readers share: the existence test and the wording of two refusals.
 */
#include "framefile.h"

bool frameFileExists(const QString &path)
{
    return fileIdentityAt(path).has_value();
}

QString FrameFileReader::notRegular()
{
    return QStringLiteral("Not a regular file");
}

QString FrameFileReader::tooLarge(qint64 size)
{
    return QStringLiteral("File of %1 bytes is too large for a frame").arg(size);
}
