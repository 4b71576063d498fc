#include "libraryloader.h"

#include "fileworker.h"
#include "folderpaths.h"
#include "foldernameorder.h"
#include "libraryfolders.h"
#include "videofolders.h"
#include "waitwatch.h"

#include <utility>

struct LibraryLoader::Listed
{
    QStringList above; // the real paths of the folder listed and those above it
    QList<LevelEntry> level;
};

LibraryLoader::LibraryLoader(QObject *parent)
    : QObject(parent)
    , m_waits(new WaitWatch(this))
    // A thread beyond the listings, so that File > Load's test never waits behind them.
    , m_worker(std::make_unique<FileWorker>(ListingsInFlight + 1))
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
    ++m_reads;
    m_pending.clear();
    m_inFlight = 0;
    m_rows = 0;
    m_pending.push_back({0, withSeparator(folder), {}});
    dispatch();
}

void LibraryLoader::dispatch()
{
    while (m_inFlight < ListingsInFlight && !m_pending.empty()) {
        Pending folder = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_inFlight;
        const quint64 call = m_waits->begin(folder.path);
        m_worker->run(
            [path = folder.path, above = folder.above]() mutable {
                if (above.isEmpty())
                    above.append(realFolderPath(path));
                QList<LevelEntry> level = readLibraryLevel(path, above.last(), above, FolderNameOrder());
                return Listed{std::move(above), std::move(level)};
            },
            [this, call, read = m_reads, folder](Listed listed) {
                levelArrived(read, folder, std::move(listed));
                // After the folders below have been asked for: the loader is never idle between.
                m_waits->end(call);
            });
    }
}

void LibraryLoader::levelArrived(quint64 read, const Pending &folder, Listed listed)
{
    if (read != m_reads)
        return;
    --m_inFlight;
    QList<LibraryRow> rows;
    rows.reserve(listed.level.size());
    for (const LevelEntry &entry : std::as_const(listed.level)) {
        const quint64 id = ++m_folders;
        rows.append({id, entry.name});
        if (entry.enter)
            m_pending.push_back({id, withSeparator(folder.path + entry.name), listed.above + QStringList{entry.realPath}});
    }
    m_rows += int(rows.size());
    if (!rows.isEmpty())
        emit foldersRead(folder.id, rows);
    dispatch();
    if (m_inFlight == 0 && m_pending.empty())
        emit treeRead(m_rows);
}

void LibraryLoader::findFolder(const QString &folder)
{
    const quint64 call = m_waits->begin(folder);
    m_worker->run(
        [folder] { return folderToPreselect(folder); },
        [this, call](const QString &found) {
            // The wait is over once the answer is here: what is done with it (File > Load's
            // dialog, which runs until it is closed) is no wait on the file system.
            m_waits->end(call);
            emit folderFound(found);
        });
}
