#include "answerbox.h"

#include <QMetaObject>

void AnswerBox::post(std::function<void()> answer)
{
    {
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    // One event for each answer: an answer that opens a dialog leaves the others to the
    // dialog's event loop.
    QMetaObject::invokeMethod(this, "runOne", Qt::QueuedConnection);
}

void AnswerBox::runOne()
{
    std::function<void()> answer;
    {
        const std::lock_guard lock(m_mutex);
        if (m_answers.empty())
            return;
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    answer();
}
