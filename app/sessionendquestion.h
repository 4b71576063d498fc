#pragma once

#include <QObject>

#include <functional>

// The close question at log-off or shut-down. The session manager asks before it ends
// the session; a Yes then holds for the quit that ends it, so that the window closes
// without asking twice. It holds for that quit only: if another program cancels the
// log-off, the session goes on and the next close asks again.
class SessionEndQuestion : public QObject
{
    Q_OBJECT

public:
    // `ask` puts the question and says whether the answer lets the window close.
    SessionEndQuestion(std::function<bool()> ask, QObject *parent);

    // The session is about to end: asks, and says whether it may end.
    bool sessionEnding();

    // Whether the close under way is the quit of a session end the user agreed to.
    bool closingForAgreedSessionEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_ask;
    bool m_agreed = false;   // Yes to the session end last asked about
    bool m_quitting = false; // the application is quitting for that session end
};
