#include "foldernameorder.h"

#include <algorithm>
#include <numeric>

FolderNameOrder::FolderNameOrder(const QLocale &locale)
    : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

QList<qsizetype> FolderNameOrder::order(const QStringList &names) const
{
    QList<qsizetype> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    const auto before = [&](qsizetype a, qsizetype b) { return m_collator.compare(names[a], names[b]) < 0; };
    std::stable_sort(positions.begin(), positions.end(), before);
    const auto same = [&](qsizetype a, qsizetype b) { return m_collator.compare(names[a], names[b]) == 0; };
    positions.erase(std::unique(positions.begin(), positions.end(), same), positions.end());
    return positions;
}

QStringList FolderNameOrder::sorted(const QStringList &names) const
{
    QStringList result;
    for (qsizetype position : order(names))
        result.append(names[position]);
    return result;
}
