#include "libraryloader.h"

#include "fileworker.h"
#include "videofolders.h"
#include "waitwatch.h"

LibraryLoader::LibraryLoader(QObject *parent)
    : QObject(parent)
    , m_waits(new WaitWatch(this))
    , m_worker(std::make_unique<FileWorker>())
{
    connect(m_waits, &WaitWatch::waitingFor, this, &LibraryLoader::waitingFor);
    connect(m_waits, &WaitWatch::allAnswered, this, &LibraryLoader::allAnswered);
}

LibraryLoader::~LibraryLoader() = default;

bool LibraryLoader::idle() const
{
    return m_waits->idle();
}

void LibraryLoader::readTree(const QString &folder)
{
    const quint64 call = m_waits->begin(folder);
    m_worker->run(
        [folder] { return readLibraryFolders(folder); },
        [this, call](const QList<LibraryFolder> &folders) {
            emit treeRead(folders);
            m_waits->end(call);
        });
}

void LibraryLoader::findFolder(const QString &folder)
{
    const quint64 call = m_waits->begin(folder);
    m_worker->run(
        [folder] { return folderToPreselect(folder); },
        [this, call](const QString &found) {
            emit folderFound(found);
            m_waits->end(call);
        });
}
