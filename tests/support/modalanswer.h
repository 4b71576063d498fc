#pragma once

#include <QTimer>

#include <functional>

class QWidget;

// Answers the next application-modal widget once it is open, from inside its event
// loop, for as long as this object lives. `answer` only acts and records (clicks, keys,
// reads); the checks belong after the call that opened the box has returned, so that a
// failing check can never leave a box open and hang the test. A box that `answer` left
// open is closed.
class AnswerNextModal
{
public:
    explicit AnswerNextModal(std::function<void(QWidget *)> answer);

    bool answered() const { return m_answered; }

private:
    void look();

    std::function<void(QWidget *)> m_answer;
    QTimer m_poll;
    bool m_answered = false;
};
