// Times reading a library of 10,000 folders into the tree, beside a plain walk of the
// same folders, and showing the main window with that library.
//
// Usage: tavrel_librarybench [clips] [parts-per-clip] [runs]

#include "librarytree.h"
#include "mainform.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Asks only for the part folders; mkpath creates the clip folder above them along the way. Clip 7,
// part 3 becomes "clip 007/Part3".
bool buildLibrary(const QString &save, int clips, int parts)
{
    for (int clip = 0; clip < clips; ++clip) {
        for (int part = 0; part < parts; ++part) {
            if (!QDir().mkpath(QStringLiteral("%1/clip %2/Part%3").arg(save).arg(clip, 3, 10, QLatin1Char('0')).arg(part)))
                return false;
        }
    }
    return true;
}

// The fastest of `runs` runs, in milliseconds.
double fastest(int runs, const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

int countItems(QTreeWidgetItem *item)
{
    int count = 1;
    for (int child = 0; child < item->childCount(); ++child)
        count += countItems(item->child(child));
    return count;
}

// Makes the view lay out the whole tree, if it has not yet, and counts its items.
int layOut(const QTreeWidget &view)
{
    if (view.topLevelItemCount() == 0)
        return 0;
    // The rectangle is not used: asking for it makes the view carry out a layout it has put off,
    // which brings that work inside the caller's timing.
    view.visualItemRect(view.topLevelItem(view.topLevelItemCount() - 1));
    int count = 0;
    for (int top = 0; top < view.topLevelItemCount(); ++top)
        count += countItems(view.topLevelItem(top));
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int clips = args.size() > 1 ? args[1].toInt() : 100;
    const int parts = args.size() > 2 ? args[2].toInt() : 100;
    const int runs = args.size() > 3 ? args[3].toInt() : 5;
    QTextStream out(stdout);

    QTemporaryDir root;
    const QString save = root.path() + QStringLiteral("/save");
    if (!root.isValid() || !buildLibrary(save, clips, parts)) {
        out << "cannot build the library in " << root.path() << Qt::endl;
        return 1;
    }
    // One folder per clip plus its parts: 100 + 100 x 100 = 10,100 by default. The save folder
    // itself is not counted, and the walk does not return it either.
    const int folders = clips + clips * parts;

    int walked = 0;
    const double walk = fastest(runs, [&] {
        // Reset in each run, so the count compared at the end is that of one run.
        walked = 0;
        QDirIterator search(save, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (search.hasNext()) {
            search.next();
            ++walked;
        }
    });

    int read = 0;
    double readOnly = 1e300;
    double readAndLaidOut = 1e300;
    // Written out instead of using fastest(), because one clock gives two readings: after the
    // read, and again after the layout, which therefore includes the read. The two minima may come
    // from different runs.
    for (int run = 0; run < runs; ++run) {
        QTreeWidget view;
        QElapsedTimer clock;
        clock.start();
        Verzeichnisstruktur_Einlesen(&view, save + QLatin1Char('/'), nullptr);
        readOnly = std::min(readOnly, clock.nsecsElapsed() / 1e6);
        read = layOut(view);
        readAndLaidOut = std::min(readAndLaidOut, clock.nsecsElapsed() / 1e6);
    }

    int shown = 0;
    const double showing = fastest(runs, [&] {
        // The window gets the folder above save. It is destroyed at the end of the lambda, so its
        // construction, showing, layout and destruction all fall into the time.
        TFormMain window(root.path());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            out << "window not exposed" << Qt::endl;
        QCoreApplication::processEvents();
        // Finds the tree by its object name; the dereference relies on the window having a
        // QTreeWidget called TreeView1.
        shown = layOut(*window.findChild<QTreeWidget *>(QStringLiteral("TreeView1")));
    });

    out << "library: " << folders << " folders (" << clips << " clips x " << parts << " parts), fastest of " << runs << " runs\n";
    out << "plain QDirIterator walk:         " << walk << " ms (" << walked << " folders)\n";
    out << "read into a bare tree:           " << readOnly << " ms (" << read << " items), " << readOnly / walk
        << " x the walk\n";
    out << "read and laid out:               " << readAndLaidOut << " ms, " << readAndLaidOut / walk << " x the walk\n";
    out << "window built, shown with it:     " << showing << " ms (" << shown << " items), " << showing / walk
        << " x the walk" << Qt::endl;
    // Exits with 0 only if the walk, the bare tree and the window each account for every folder
    // made, so a fast reading that misses folders counts as a failure.
    return walked == folders && read == folders && shown == folders ? 0 : 1;
}
