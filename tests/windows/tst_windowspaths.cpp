/*
 * Checks extendedPath on its own against a table of path forms, then runs the real window on clips
 * that lie in hard folders. The second test writes its frames into a temporary folder, opens the
 * clip through the tree, steps, plays, pauses and at last runs into a frame that is no picture.
 * Its steps build on one another: stepping to the last good frame starts from the paused one, and
 * that last good frame must be the one shown once the error box is closed.
 */
#include "extendedpath.h"
#include "frameview.h"
#include "mainform.h"
#include "messagetexts.h"
#include "shownwindow.h"
#include "testframes.h"
#include "testlibrary.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Paths that Windows makes hard: longer than MAX_PATH (260 characters), and names outside
// the ANSI code page, in the program's folder, the library's and the clip's.
class tst_WindowsPaths : public QObject
{
    Q_OBJECT

private slots:
    void extendedForm_data();
    void extendedForm();
    void clipOpensStepsAndPlays_data();
    void clipOpensStepsAndPlays();
};

void tst_WindowsPaths::extendedForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extended");
    QTest::newRow("drive") << R"(C:\clips\run3\picture0.jpg)" << R"(\\?\C:\clips\run3\picture0.jpg)";
    // A path with the extended prefix reaches the file system without Windows' usual clean-up, so
    // slashes, doubled separators and dot parts have to be resolved before the prefix goes on.
    QTest::newRow("forward slashes") << "C:/clips/run3/picture0.jpg" << R"(\\?\C:\clips\run3\picture0.jpg)";
    QTest::newRow("mixed, doubled") << R"(C:\clips//run3\\picture0.jpg)" << R"(\\?\C:\clips\run3\picture0.jpg)";
    QTest::newRow("dot and dot-dot") << R"(C:\clips\.\2006\..\run3\picture0.jpg)" << R"(\\?\C:\clips\run3\picture0.jpg)";
    // The separator at the end goes, except after a bare drive in the next row: d: alone would
    // mean the current folder of that drive.
    QTest::newRow("folder with its separator") << R"(Z:\tmp\run3\)" << R"(\\?\Z:\tmp\run3)";
    QTest::newRow("drive root") << R"(d:\)" << R"(\\?\d:\)";
    // A share takes UNC and one backslash in place of its two leading backslashes.
    QTest::newRow("share") << R"(\\server\share\run3\picture0.jpg)" << R"(\\?\UNC\server\share\run3\picture0.jpg)";
    QTest::newRow("share, forward slashes") << "//server/share/run3/picture0.jpg" << R"(\\?\UNC\server\share\run3\picture0.jpg)";
    QTest::newRow("not ASCII") << R"(C:\Läufe 2026\Lauf Ω\picture0.jpg)" << R"(\\?\C:\Läufe 2026\Lauf Ω\picture0.jpg)";
    QTest::newRow("already extended") << R"(\\?\C:\clips\picture0.jpg)" << R"(\\?\C:\clips\picture0.jpg)";
    QTest::newRow("device") << R"(\\.\COM1)" << R"(\\.\COM1)";
    // This row and the next two depend on the current folder or drive, which the prefix cannot
    // express, so they come back unchanged.
    QTest::newRow("relative: as it is") << R"(run3\picture0.jpg)" << R"(run3\picture0.jpg)";
    QTest::newRow("drive-relative: as it is") << "C:picture0.jpg" << "C:picture0.jpg";
    QTest::newRow("root of this drive: as it is") << R"(\clips\picture0.jpg)" << R"(\clips\picture0.jpg)";
    QTest::newRow("empty") << "" << "";
    // Twelve names of 30 characters with eleven separators make 371; with the drive and the file
    // name the path has 3 + 371 + 13 = 387 characters.
    const QString deep = QStringLiteral("C:\\") + QStringList(12, QString(30, 'd')).join('\\') + QStringLiteral("\\picture0.jpg");
    QTest::newRow("beyond MAX_PATH") << deep << QStringLiteral("\\\\?\\") + deep;
}

// The path that reaches CreateFileW: Wine opens long plain paths that Windows refuses, so
// opening a deep frame under Wine does not show it.
void tst_WindowsPaths::extendedForm()
{
    QFETCH(QString, path);
    QTEST(extendedPath(path), "extended");
}

void tst_WindowsPaths::clipOpensStepsAndPlays_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("clip");
    // Folders of up to 60 characters, deeper than MAX_PATH together.
    const QString deep = QStringList(6, QString(60, 'p')).join('/');
    QTest::newRow("beyond MAX_PATH") << deep << QString(60, 'c') + "/run3";
    QTest::newRow("not ASCII") << QStringLiteral("Programme Ω Läufe") << QStringLiteral("Läufe 2026/Lauf Ω");
    QTest::newRow("both") << deep + QStringLiteral("/Ωmega ünd Łódź") << QString(60, 'c') + QStringLiteral("/Läufe 2026/Lauf Ω");
}

// A clip below such a path, opened from the tree, stepped and played in the real window;
// a frame that is no JPEG names its file in Windows form.
void tst_WindowsPaths::clipOpensStepsAndPlays()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, clip);
    // Declared before the window, so that the folder is removed after the window is gone.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString appPath = dir.filePath(programFolder);
    const QString clipFolder = appPath + QStringLiteral("/save/") + clip;
    // Only a row whose program folder is a single name may be short; the others must really pass
    // the limit, or they would show nothing about length.
    QVERIFY(QDir::toNativeSeparators(clipFolder).size() > 300 || !programFolder.contains('/'));
    const int bad = 40;
    QVERIFY(TestFrames::writeFrames(clipFolder, 0, bad - 1));
    // The text starts with n and o, the bytes 0x6e and 0x6f that the error box is expected to
    // quote.
    QVERIFY(TestFrames::writeFrameBytes(clipFolder, bad, "not a picture"));
    QVERIFY(QDir().mkpath(appPath + QStringLiteral("/temp")));

    auto window = std::make_unique<TFormMain>(QDir::toNativeSeparators(appPath) + QDir::separator());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(ShownWindow::settled(window.get()));
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QTreeWidgetItem *item = TestLibrary::findItem(*tree, clip);
    QVERIFY2(item, qPrintable(clip));
    tree->setCurrentItem(item);
    window->TreeView1Click();
    QTRY_COMPARE(window->state().VideoPath, QDir::toNativeSeparators(clipFolder) + QDir::separator());
    // Looked up anew on each call, so that the QTRY macros see the picture change while they poll.
    const auto shown = [&window] { return window->findChild<FrameView *>(QStringLiteral("Image1"))->picture(); };
    QTRY_VERIFY(TestFrames::shows(shown(), 0));

    QTest::keyClick(window.get(), Qt::Key_6, Qt::KeypadModifier);
    QCOMPARE(window->state().CurrentFrame, 1);
    QTRY_VERIFY(TestFrames::shows(shown(), 1));

    QTest::keyClick(window.get(), Qt::Key_0, Qt::KeypadModifier);
    QTRY_VERIFY(window->state().CurrentFrame >= 5);
    window->bPauseClick();
    QVERIFY(ShownWindow::settled(window.get()));
    const int paused = window->state().CurrentFrame;
    // Had playing reached frame 40, the error box would no longer be the result of the single step
    // below.
    QVERIFY(paused < bad);
    QTRY_VERIFY2(TestFrames::shows(shown(), paused), qPrintable(QStringLiteral("frame %1").arg(paused)));

    // Stops at frame 39, the last good one; if playing was paused there, the loop does nothing.
    while (window->state().CurrentFrame < bad - 1)
        window->bRightClick();
    QVERIFY(ShownWindow::settled(window.get()));
    QVERIFY(!QApplication::activeModalWidget());
    QTest::keyClick(window.get(), Qt::Key_6, Qt::KeypadModifier);
    QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    const QString file = QDir::toNativeSeparators(clipFolder) + QStringLiteral("\\picture%1.jpg").arg(bad);
    // U+200B is a zero-width space; dropping it compares the text as a reader sees it.
    QCOMPARE(box->text().remove(QChar(0x200b)), errorBoxText(file + QStringLiteral(": Not a JPEG file: starts with 0x6e 0x6f")));
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(TestFrames::shows(shown(), bad - 1));
}

QTEST_MAIN(tst_WindowsPaths)
#include "tst_windowspaths.moc"
