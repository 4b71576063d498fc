/*
 * Drives the real main window with key presses over frame files written beforehand, and checks
 * what the user would see: the Show and Play counters, the picture on display and the error boxes.
 * A new window is opened for each test and closed after it. Files have to be in place before the
 * step or the opening that reads them. Two table-driven tests put one bad file between good frames
 * and share a helper that steps across it; the others cover mixed JPEG kinds, playing on past
 * failures, and the layout of a box with a very long path.
 */
#include "badframes.h"
#include "frameview.h"
#include "mainform.h"
#include "shownwindow.h"
#include "messagetexts.h"
#include "permissions.h"
#include "player.h"
#include "playerinsight.h"
#include "testframes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Frame files that fail, met by the real window: the box, the counters, the picture
// on show, and the steps after.
class tst_FrameErrors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badFrameInTheWindow_data();
    void badFrameInTheWindow();
    void notAPlainFileInTheWindow_data();
    void notAPlainFileInTheWindow();
    void framesOfEveryKindInTurn();
    void playGoesOnBehindTheBoxes();
    void longPathWrapsInTheBox();

private:
    QString frameFolder() const;
    QString framePath(int frame) const;
    // An empty `reason` means the frame must count as missing, with no box. A failed check returns
    // only from this helper, not from its caller, so the callers have it as their last statement.
    void stepOntoTheBadFrame(const std::optional<QString> &reason);
    QList<QMessageBox *> errorBoxes() const;

    ShownWindow m_window;
};

void tst_FrameErrors::init()
{
    // A failure here makes Qt Test skip the test function, so no test runs on a window that did
    // not open.
    QVERIFY(m_window.open());
}

void tst_FrameErrors::cleanup()
{
    m_window.close();
}

// Before any clip is opened the player works on the folder "temp".
QString tst_FrameErrors::frameFolder() const
{
    return m_window.filePath(QStringLiteral("temp"));
}

QString tst_FrameErrors::framePath(int frame) const
{
    // arg() works on the literal before the folder is put in front, so a "%1" in the folder's own
    // path is left alone.
    return frameFolder() + QStringLiteral("/picture%1.jpg").arg(frame);
}

QList<QMessageBox *> tst_FrameErrors::errorBoxes() const
{
    // Finds hidden boxes too, as long as they are children of the window. That lets a count of
    // zero show that they were destroyed and not merely closed.
    return m_window->findChildren<QMessageBox *>("ErrorBox");
}

// Frames 1 and 3 are good, frame 2 is the one under test: steps from 0 onto 1, onto 2
// (where `reason`, if any, is reported), and onto 3.
void tst_FrameErrors::stepOntoTheBadFrame(const std::optional<QString> &reason)
{
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 1"));
    QVERIFY(TestFrames::shows(m_window.display(), 1));
    QVERIFY(!QApplication::activeModalWidget());

    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 2"));
    // The step counts even though the frame fails: Show names the frame stepped onto and Play the
    // one after it.
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 3"));
    QCOMPARE(m_window->state().CurrentFrame, 2);
    // The last good picture stays on display instead of a blank or half-decoded one.
    QVERIFY(TestFrames::shows(m_window.display(), 1));
    if (reason) {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("ErrorBox"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Tavrel"));
        QCOMPARE(box->text(), errorBoxText(QDir::toNativeSeparators(framePath(2)) + QStringLiteral(": ") + *reason));
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    } else {
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The failure must not hold up the next step: frame 3 comes up in its turn, with no second
    // box.
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 3"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 4"));
    QVERIFY(TestFrames::shows(m_window.display(), 3));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_FrameErrors::badFrameInTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    for (const BadFrames::Case &bad : BadFrames::undecodable())
        QTest::newRow(qPrintable(bad.name)) << bad.bytes << bad.reason;
}

void tst_FrameErrors::badFrameInTheWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QVERIFY(TestFrames::writeFrames(frameFolder(), 1, 3));
    QVERIFY(TestFrames::writeFrameBytes(frameFolder(), 2, bytes));
    stepOntoTheBadFrame(reason);
}

void tst_FrameErrors::notAPlainFileInTheWindow_data()
{
    QTest::addColumn<BadFrames::NotPlain>("kind");
    QTest::addColumn<std::optional<QString>>("reason");
    // A folder under a frame's name is treated like a frame that is not there.
    QTest::newRow("folder: missing, no box") << BadFrames::NotPlain::Folder << std::optional<QString>();
    QTest::newRow("named pipe") << BadFrames::NotPlain::NamedPipe << std::optional<QString>("Not a regular file");
    QTest::newRow("device") << BadFrames::NotPlain::Device << std::optional<QString>("Not a regular file");
    QTest::newRow("no read permission") << BadFrames::NotPlain::Unreadable << std::optional<QString>("Permission denied");
}

void tst_FrameErrors::notAPlainFileInTheWindow()
{
    QFETCH(BadFrames::NotPlain, kind);
    QFETCH(std::optional<QString>, reason);
    QVERIFY(TestFrames::writeFrames(frameFolder(), 1, 1));
    // Number 2 is left free, for makeNotPlain to put something else under that name.
    QVERIFY(TestFrames::writeFrames(frameFolder(), 3, 3));
    if (!BadFrames::canMakeNotPlain(kind))
        QSKIP("Named pipes and devices in a folder, and permission bits, are POSIX's");
    QVERIFY(BadFrames::makeNotPlain(kind, framePath(2)));
    // Stays in scope to the end of the test, so that the steps below run while permissions are
    // enforced.
    const FilePermissionsEnforced permissions;
    if (kind == BadFrames::NotPlain::Unreadable && !permissions.active())
        QSKIP("Running as root without the right to drop root's file access: every file is readable");
    // Capabilities belong to a thread: workers started before the drop would read the file.
    PlayerInsight(*m_window->player()).setDecodeAhead(false);
    // Switching decoding ahead off and on replaces the workers. It must come after `permissions`
    // is set up, as a new thread takes over the capabilities of the thread that starts it.
    PlayerInsight(*m_window->player()).setDecodeAhead(true);
    stepOntoTheBadFrame(reason);
}

void tst_FrameErrors::framesOfEveryKindInTurn()
{
    using Colour = JpegOptions::Colour;
    using Sampling = JpegOptions::Sampling;
    struct Kind
    {
        QSize size;
        JpegOptions options;
    };
    JpegOptions cmyk, ycck, arithmetic, s411, s440, restarts, progressive;
    cmyk.colour = Colour::Cmyk;
    ycck.colour = Colour::Ycck;
    arithmetic.arithmetic = true;
    s411.sampling = Sampling::S411;
    s440.sampling = Sampling::S440;
    restarts.restartRows = 1;
    progressive.progressive = true;
    // Each frame differs in size from the one before it.
    const QList<Kind> kinds = {
        {{64, 48}, {}},          {{1, 1}, cmyk},        {{161, 1}, ycck},     {{1280, 720}, progressive},
        {{33, 17}, arithmetic}, {{100, 60}, s411},     {{60, 100}, s440},    {{16, 16}, restarts},
    };
    QVERIFY(QDir().mkpath(frameFolder()));
    // Frame numbers begin at 1 because the first step from frame 0 lands there; the list counts
    // from 0, hence the -1.
    for (int frame = 1; frame <= kinds.size(); ++frame) {
        const Kind &kind = kinds.at(frame - 1);
        QVERIFY(writeJpeg(framePath(frame), TestFrames::pictureOf(frame, kind.size), kind.options));
    }

    for (int frame = 1; frame <= kinds.size(); ++frame) {
        m_window.press(Qt::Key_6);
        QCOMPARE(m_window.showText(), QStringLiteral("Show: %1").arg(frame));
        // Each picture is drawn from its own frame number, so one left over from the step before
        // would not pass. The message names the frame, as the loop would otherwise hide which one
        // failed.
        QVERIFY2(TestFrames::shows(m_window.display(), frame), qPrintable(QStringLiteral("frame %1").arg(frame)));
        QVERIFY(!QApplication::activeModalWidget());
    }
}

// Frames 3, 6 and 9 are overwritten with bad data among 12 good ones, and playing runs on past the
// last file. Frames after 12 are missing, which must add no box, so exactly three are expected.
void tst_FrameErrors::playGoesOnBehindTheBoxes()
{
    const QList<int> bad = {3, 6, 9};
    QVERIFY(TestFrames::writeFrames(frameFolder(), 1, 12));
    // Entries 0, 5 and 10 are taken, so the list needs at least eleven cases.
    const QList<BadFrames::Case> cases = BadFrames::undecodable(); // every fifth: a spread of kinds
    for (int i = 0; i < bad.size(); ++i)
        QVERIFY(TestFrames::writeFrameBytes(frameFolder(), bad.at(i), cases.at(i * 5).bytes));

    m_window.press(Qt::Key_0);
    // The boxes do not wait: the ticks go on while they are open, one box per failing frame.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->state().CurrentFrame >= 15, 10000);
    // The comparison by index below expects the boxes in the order in which their frames failed.
    QList<QMessageBox *> boxes = errorBoxes();
    QCOMPARE(boxes.size(), bad.size());
    for (int i = 0; i < bad.size(); ++i) {
        QVERIFY(boxes.at(i)->isVisible());
        QCOMPARE(boxes.at(i)->text(), errorBoxText(QDir::toNativeSeparators(framePath(bad.at(i))) + QStringLiteral(": ") + cases.at(i * 5).reason));
    }
    // Missing frames leave the picture alone, so frame 12 is still on show although the count has
    // reached 15 or more.
    QVERIFY(TestFrames::shows(m_window.display(), 12));
    // Playing stops before the boxes are answered, so the count does not run on meanwhile.
    m_window->bPauseClick();

    // Answered boxes are gone, not just hidden: nothing stays behind per failed frame.
    while (QWidget *box = QApplication::activeModalWidget())
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    // Tried repeatedly, since a closed box may be destroyed only once the event loop runs again.
    QTRY_COMPARE(errorBoxes().size(), 0);

    // Key 1 has to take the count back to 0, as the one step after it must land on frame 1.
    m_window.press(Qt::Key_1);
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 1"));
    QVERIFY(TestFrames::shows(m_window.display(), 1));
}

// A folder name of 250 characters has no place to wrap at: the box must still show the
// whole path and the reason, within its width and the screen's.
void tst_FrameErrors::longPathWrapsInTheBox()
{
    // 250 characters stay just below the 255 bytes that common file systems allow for one name.
    const QString folder = m_window.filePath(QString(250, 'n'));
    QVERIFY(TestFrames::writeFrameBytes(folder, 0, "not a picture"));
    // Opening a clip shows its frame 0, so the box comes up without a step.
    m_window->player()->OpenVideo(QDir::toNativeSeparators(folder) + QDir::separator());
    QVERIFY(m_window.settle());
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(box);
    const QString expected = errorBoxText(QDir::toNativeSeparators(folder + "/picture0.jpg") + ": Not a JPEG file: starts with 0x6e 0x6f");
    // The box's text holds zero-width spaces as places to wrap at. They are taken out of a copy
    // for the comparison; the label measured below keeps them.
    QCOMPARE(box->text().remove(QChar(0x200b)), expected);

    // This is the name Qt itself gives the text label inside a message box.
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    // Lays the text out again at the label's width, with height to spare. A stretch that cannot be
    // wrapped makes the result wider than the label; too many lines make it higher, which would
    // cut off the reason at the end.
    const QRect needed = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 1'000'000), Qt::TextWordWrap, label->text());
    QVERIFY2(needed.width() <= label->width(), qPrintable(QStringLiteral("text %1 wide in a label %2 wide").arg(needed.width()).arg(label->width())));
    QVERIFY(label->height() >= needed.height());
    QVERIFY(box->frameGeometry().width() <= box->screen()->availableGeometry().width());
    box->button(QMessageBox::Ok)->click();
}

QTEST_MAIN(tst_FrameErrors)
#include "tst_frameerrors.moc"
