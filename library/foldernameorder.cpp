#include "foldernameorder.h"

#include <algorithm>
#include <numeric>

namespace {
QLocale collatingLocale(const QLocale &locale)
{
    // Qt compares code points under the C locale, which puts "Äpfel" after "Zebra".
    // English has no tailoring of its own: its collation is Unicode's neutral order.
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}
}

FolderNameOrder::FolderNameOrder(const QLocale &locale)
    : m_ignoringCase(collatingLocale(locale))
    , m_byCase(collatingLocale(locale))
{
    m_ignoringCase.setCaseSensitivity(Qt::CaseInsensitive);
    m_byCase.setCaseSensitivity(Qt::CaseSensitive);
}

bool FolderNameOrder::before(const QString &a, const QString &b) const
{
    if (const int order = m_ignoringCase.compare(a, b))
        return order < 0;
    if (const int order = m_byCase.compare(a, b))
        return order < 0;
    return a < b;
}

QList<qsizetype> FolderNameOrder::order(const QStringList &names) const
{
    QList<qsizetype> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) { return before(names[a], names[b]); });
    return positions;
}

QStringList FolderNameOrder::sorted(const QStringList &names) const
{
    QStringList result;
    for (qsizetype position : order(names))
        result.append(names[position]);
    return result;
}
