#pragma once

#include <QStringList>
#include <QTreeWidget>

#include <memory>

class FileWorker;

// The file system's folders as a tree for choosing one: each folder is listed on a worker
// thread when it is first opened, and its folders come in as rows in the library's order.
// Its own thread never asks the file system, so that a folder on a file server that stopped
// answering only stays unopened: the tree, and the window it is in, go on answering, and
// close at once.
class FolderTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FolderTree(QWidget *parent = nullptr);
    ~FolderTree() override;

    // Opens the tree towards `folder` (an absolute, clean path with "/"), a level at a time as
    // the levels come in, and makes it the current row once it is reached. A folder that is
    // not there is never reached.
    void openTowards(const QString &folder);
    // Gives up opening towards a folder: the user has gone elsewhere.
    void stopOpening() { m_way.clear(); }

    // The path of a row's folder, with "/".
    static QString pathOf(const QTreeWidgetItem *item);

signals:
    // The folders inside `item`'s folder are in.
    void levelRead(QTreeWidgetItem *item);
    // The folder openTowards() was given is the current row.
    void reached(QTreeWidgetItem *item);

private:
    void list(QTreeWidgetItem *item);
    void levelArrived(QTreeWidgetItem *item, const QStringList &names);
    void goTowards();
    QTreeWidgetItem *folderItem(const QString &name, const QString &path);

    std::unique_ptr<FileWorker> m_lister;
    QStringList m_way; // the paths still to open, outermost first
};
