#include "sessionendquestion.h"

#include <QCoreApplication>
#include <QEvent>

SessionEndQuestion::SessionEndQuestion(std::function<bool()> ask, QObject *parent)
    : QObject(parent)
    , m_ask(std::move(ask))
{
    qApp->installEventFilter(this);
}

bool SessionEndQuestion::sessionEnding()
{
    m_agreed = m_ask();
    return m_agreed;
}

bool SessionEndQuestion::closingForAgreedSessionEnd()
{
    return m_quitting;
}

bool SessionEndQuestion::eventFilter(QObject *watched, QEvent *event)
{
    // The session manager ends the program by quitting it, which closes every window.
    // Anything else that closes the window comes without a quit first.
    if (watched == qApp && event->type() == QEvent::Quit)
        m_quitting = m_agreed;
    return false;
}
