#include "shownwindow.h"

#include "testframes.h"

#include <QDir>
#include <QTest>

bool ShownWindow::open()
{
    if (!m_dir.isValid())
        return false;
    m_window = std::make_unique<TFormMain>(m_dir.path());
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void ShownWindow::close()
{
    TestFrames::closeModalBoxes();
    m_window.reset();
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}
