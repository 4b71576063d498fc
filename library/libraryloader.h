#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class FileWorker;
class WaitWatch;
struct LevelEntry;

// A folder of the library as it is read: its name, and a number of its own by which the
// folders read inside it name it as their parent.
struct LibraryRow
{
    quint64 id;
    QString name;
};

// The window's file-system calls about the library, made on worker threads of their own so
// that the window is on screen and answers while a slow file server is read: the tree of
// clip folders, and whether the folder File > Load preselects is there.
//
// The tree is read a level at a time with several folders listed at once, as a file server
// answers requests side by side: each folder's folders come as soon as its listing is in,
// whichever order the answers come in, and the folders below them are asked for then.
class LibraryLoader : public QObject
{
    Q_OBJECT

public:
    explicit LibraryLoader(QObject *parent = nullptr);
    ~LibraryLoader() override;

    // Reads the library below `folder`: foldersRead() for each folder listed, treeRead()
    // once the last is in. What is still to come of an earlier read is dropped.
    void readTree(const QString &folder);
    // Finds out whether `folder` is a folder; folderFound() brings it, or an empty text.
    void findFolder(const QString &folder);

    // Whether every read and find asked for has been answered.
    bool idle() const;

    // Listings on their way at once: about what a file server serves side by side, and
    // fewer than sshfs's 10 workers, so that a clip opened while the tree is read finds one
    // free there (with 12 or 16 at once its first frame came only with the last folders).
    static constexpr int ListingsInFlight = 8;

signals:
    // The folders inside the folder numbered `parent` (0: the library itself), in the
    // library's order; only where there are any.
    void foldersRead(quint64 parent, const QList<LibraryRow> &folders);
    // The whole library is in: `folders` folders in all.
    void treeRead(int folders);
    void folderFound(const QString &folder);
    // The folder waited for longer than a second, in the platform's form; empty once answered.
    void waitingFor(const QString &path);
    void allAnswered();

private:
    // A folder to list, with the real paths of itself and the folders above it (none yet
    // for the library itself, whose real path is found with its listing).
    struct Pending
    {
        quint64 id;
        QString path;
        QStringList above;
    };
    struct Listed;

    // Asks for listings while fewer than ListingsInFlight are on their way.
    void dispatch();
    void levelArrived(quint64 read, const Pending &folder, Listed listed);

    WaitWatch *m_waits;
    std::unique_ptr<FileWorker> m_worker;
    std::deque<Pending> m_pending; // breadth first: the order the folders were found in
    int m_inFlight = 0;
    quint64 m_reads = 0;   // trees asked for: answers for an earlier one are dropped
    quint64 m_folders = 0; // folder numbers handed out
    int m_rows = 0;        // folders read in this tree
};
