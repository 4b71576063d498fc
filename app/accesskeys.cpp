/*
 * Captions are served in list order, so an earlier one has first pick of the letters. An ampersand
 * already in a text is doubled to show as itself.
 */
#include "accesskeys.h"

#include <QSet>

QStringList withAccessKeys(const QStringList &captions)
{
    QSet<QChar> taken;
    QStringList result;
    for (const QString &caption : captions) {
        QString marked = caption;
        marked.replace(QLatin1Char('&'), QLatin1String("&&"));
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar key = caption.at(i).toUpper();
            const bool usable = (key >= QLatin1Char('A') && key <= QLatin1Char('Z')) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
            if (!usable || taken.contains(key))
                continue;
            taken.insert(key);
            // Each ampersand before i takes two places in marked: in "R&D" with R taken, D moves
            // from 2 to 3.
            const qsizetype at = caption.left(i).count(QLatin1Char('&')) + i;
            marked.insert(at, QLatin1Char('&'));
            break;
        }
        result << marked;
    }
    return result;
}
