#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QStringList>

// The order of the folder names in the library: case-insensitive by the locale's
// collation. Of names that compare equal only the first one listed is kept, the way
// a sorted list that ignores duplicates would take them in.
class FolderNameOrder
{
public:
    explicit FolderNameOrder(const QLocale &locale = QLocale());

    // Positions into names, in the order to show them, without the dropped duplicates.
    QList<qsizetype> order(const QStringList &names) const;

    QStringList sorted(const QStringList &names) const;

private:
    QCollator m_collator;
};
