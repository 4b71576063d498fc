#include "foldertree.h"

#include "fileworker.h"
#include "folderlisting.h"
#include "foldernameorder.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {
enum Role : int { PathRole = Qt::UserRole, ListedRole };

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

QString inside(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
}

FolderTree::FolderTree(QWidget *parent)
    : QTreeWidget(parent)
    , m_lister(std::make_unique<FileWorker>())
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The roots: "/", or the drives; naming them asks no server.
    for (const QFileInfo &root : QDir::drives()) {
        const QString path = root.absoluteFilePath();
        addTopLevelItem(folderItem(QDir::toNativeSeparators(path), path));
    }
    connect(this, &QTreeWidget::itemExpanded, this, &FolderTree::list);
    // A current row from the start, so that the view does not make its first row current
    // when it takes the focus, as if the user had chosen it.
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

FolderTree::~FolderTree() = default;

QTreeWidgetItem *FolderTree::folderItem(const QString &name, const QString &path)
{
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, PathRole, path);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // Whether it holds folders is known once it is opened.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

QString FolderTree::pathOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

void FolderTree::list(QTreeWidgetItem *item)
{
    if (item->data(0, ListedRole).isValid())
        return;
    item->setData(0, ListedRole, false);
    const QString path = pathOf(item);
    // Rows are never taken away, so the row is still there when its answer comes; the
    // answers of a tree that has gone are dropped.
    m_lister->run(
        [path] {
            QStringList names;
            for (const FolderEntry &entry : folderEntries(path))
                names.append(entry.name);
            return FolderNameOrder().sorted(names);
        },
        [this, item](const QStringList &names) { levelArrived(item, names); });
}

void FolderTree::levelArrived(QTreeWidgetItem *item, const QStringList &names)
{
    item->setData(0, ListedRole, true);
    QList<QTreeWidgetItem *> rows;
    for (const QString &name : names)
        rows.append(folderItem(name, inside(pathOf(item), name)));
    item->addChildren(rows);
    if (rows.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    emit levelRead(item);
    goTowards();
}

void FolderTree::openTowards(const QString &folder)
{
    m_way.clear();
    for (QString above = folder;; above = QFileInfo(above).path()) {
        m_way.prepend(above);
        if (QFileInfo(above).path() == above)
            break;
    }
    goTowards();
}

void FolderTree::goTowards()
{
    if (m_way.isEmpty())
        return;
    QTreeWidgetItem *target = nullptr;
    for (int top = 0; top < topLevelItemCount() && !target; ++top) {
        if (pathOf(topLevelItem(top)).compare(m_way.first(), PathCase) == 0)
            target = topLevelItem(top);
    }
    for (qsizetype step = 1; target && step < m_way.size(); ++step) {
        if (target->data(0, ListedRole) != QVariant(true)) {
            // Opening it lists it; its answer comes back here.
            target->setExpanded(true);
            list(target);
            return;
        }
        QTreeWidgetItem *next = nullptr;
        for (int row = 0; row < target->childCount() && !next; ++row) {
            if (pathOf(target->child(row)).compare(m_way[step], PathCase) == 0)
                next = target->child(row);
        }
        target = next;
    }
    m_way.clear();
    if (!target)
        return;
    for (QTreeWidgetItem *above = target->parent(); above; above = above->parent())
        above->setExpanded(true);
    setCurrentItem(target);
    emit reached(target);
}
