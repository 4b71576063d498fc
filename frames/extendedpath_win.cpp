/*
 * Rewrites absolute paths into the extended form, working on a copy with forward slashes so that
 * either kind of separator is recognised. The order of the tests matters: prefixed paths also
 * begin with two slashes and must be caught before the server case.
 */
#include "extendedpath.h"

#include <QDir>

namespace {
bool startsWithDriveRoot(const QString &path)
{
    return path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':') && path.at(2) == QLatin1Char('/');
}

// "." and ".." resolved, separators single; a drive's root keeps its separator.
QString cleaned(const QString &slashed)
{
    QString clean = QDir::cleanPath(slashed);
    if (clean.size() == 2 && clean.at(1) == QLatin1Char(':'))
        clean += QLatin1Char('/');
    return clean.replace(QLatin1Char('/'), QLatin1Char('\\'));
}
}

QString extendedPath(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.startsWith(QLatin1String("//?/")) || slashed.startsWith(QLatin1String("//./")))
        return path;
    // "//server/share/a" loses its two slashes and becomes "\\?\UNC\server\share\a".
    if (slashed.startsWith(QLatin1String("//")))
        return QStringLiteral("\\\\?\\UNC\\") + cleaned(slashed.mid(2));
    if (startsWithDriveRoot(slashed))
        return QStringLiteral("\\\\?\\") + cleaned(slashed);
    return path;
}
