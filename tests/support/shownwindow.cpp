/*
 * Opens the main window on a temporary folder, sends it keys and reads its labels and picture back
 * through the widgets' object names. A key press returns only after the player and the library
 * have settled or the wait has run out. Apart from close(), folder() and filePath(), the calls
 * need a window that open() has created.
 */
#include "shownwindow.h"

#include "frameview.h"
#include "libraryloader.h"
#include "player.h"
#include "playerinsight.h"
#include "testframes.h"

#include <QDir>
#include <QLabel>
#include <QTest>

bool ShownWindow::open()
{
    if (!m_dir.isValid())
        return false;
    m_window = std::make_unique<TFormMain>(m_dir.path());
    m_window->show();
    // A large library takes seconds to read on a busy machine, longer than a settling.
    return QTest::qWaitForWindowExposed(m_window.get()) && QTest::qWaitFor([this] { return m_window->library()->idle(); }, 60000)
        && settle();
}

bool ShownWindow::settled(TFormMain *window)
{
    PlayerInsight insight(*window->player());
    // Both are tested in the same pass, so a moment when only one of them is done does not end the
    // wait.
    return QTest::qWaitFor([&] { return insight.answered() && window->library()->idle(); }, 10000);
}

void ShownWindow::close()
{
    TestFrames::closeModalBoxes();
    m_window.reset();
    // The folder is removed and made again at the same path, so m_dir remains usable for the next
    // open(). The window has to be gone first, as it works from there.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void ShownWindow::press(Qt::Key key, Qt::KeyboardModifiers extra) const
{
    QTest::keyClick(m_window.get(), key, Qt::KeypadModifier | extra);
    if (!settle())
        qWarning("The window's workers did not answer a key");
}

QString ShownWindow::showText() const
{
    return m_window->findChild<QLabel *>(QStringLiteral("ShowPanel"))->text();
}

QString ShownWindow::playText() const
{
    return m_window->findChild<QLabel *>(QStringLiteral("LPlay"))->text();
}

const QImage &ShownWindow::display() const
{
    return m_window->findChild<FrameView *>(QStringLiteral("Image1"))->picture();
}
