#pragma once

#include "libraryfolders.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class FileWorker;
class WaitWatch;

// The window's file-system calls about the library, made on a worker thread of their own so
// that the window is on screen and answers while a slow file server is read: the tree of
// clip folders, and whether the folder File > Load preselects is there.
class LibraryLoader : public QObject
{
    Q_OBJECT

public:
    explicit LibraryLoader(QObject *parent = nullptr);
    ~LibraryLoader() override;

    // Reads the library below `folder`; treeRead() brings it.
    void readTree(const QString &folder);
    // Finds out whether `folder` is a folder; folderFound() brings it, or an empty text.
    void findFolder(const QString &folder);

    // Whether every read and find asked for has been answered.
    bool idle() const;

signals:
    void treeRead(const QList<LibraryFolder> &folders);
    void folderFound(const QString &folder);
    // The folder waited for longer than a second, in the platform's form; empty once answered.
    void waitingFor(const QString &path);
    void allAnswered();

private:
    WaitWatch *m_waits;
    std::unique_ptr<FileWorker> m_worker;
};
