#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QStringList>

// The order of the folder names in the library: case-insensitive by the locale's
// collation, names that differ only in case in the locale's case order, and names
// that still compare equal (the same name in two Unicode spellings) by their code
// points. Every name is kept: on a file system that tells case apart, "Run3" and
// "run3" are two folders. The C locale has no collation of its own; it gets the
// language-neutral Unicode order.
class FolderNameOrder
{
public:
    explicit FolderNameOrder(const QLocale &locale = QLocale());

    // Positions into names, in the order to show them.
    QList<qsizetype> order(const QStringList &names) const;

    QStringList sorted(const QStringList &names) const;

private:
    bool before(const QString &a, const QString &b) const;

    QCollator m_ignoringCase;
    QCollator m_byCase;
};
