#include "answerbox.h"

#include <QMetaObject>
#include <QObject>

// Runs the answers of a box on the box's thread.
class AnswerRunner : public QObject
{
    Q_OBJECT

public:
    explicit AnswerRunner(AnswerBox::Mail &mail)
        : m_mail(mail)
    {
    }

public slots:
    void runOne() { m_mail.runOne(); }

private:
    AnswerBox::Mail &m_mail;
};

AnswerBox::AnswerBox()
    : m_receiver(std::make_unique<AnswerRunner>(*m_mail))
{
    m_mail->m_receiver = m_receiver.get();
}

AnswerBox::~AnswerBox()
{
    close();
}

void AnswerBox::close()
{
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(m_mail->m_mutex);
        m_mail->m_receiver = nullptr;
        dropped.swap(m_mail->m_answers);
    }
    // The receiver takes its queued events with it; the mail may live on in a worker.
    m_receiver.reset();
}

void AnswerBox::Mail::post(std::function<void()> answer)
{
    const std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return;
    m_answers.push_back(std::move(answer));
    // One event for each answer: an answer that opens a dialog leaves the others to the
    // dialog's event loop. The receiver lives while the box does, and the box keeps this mail.
    QMetaObject::invokeMethod(m_receiver, "runOne", Qt::QueuedConnection);
}

void AnswerBox::Mail::runOne()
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

#include "answerbox.moc"
