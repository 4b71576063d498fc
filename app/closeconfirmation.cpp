#include "closeconfirmation.h"

#include "messagetexts.h"

#include <QCloseEvent>

CloseConfirmation::CloseConfirmation(QWidget *parent)
    : QMessageBox(QMessageBox::Question, tr("Confirm"), closeQuestionText(), QMessageBox::Yes | QMessageBox::No, parent)
{
    setObjectName(QStringLiteral("CloseConfirmation"));
    setDefaultButton(QMessageBox::Yes);
    setEscapeButton(QMessageBox::No);
}

bool CloseConfirmation::allowsClose()
{
    m_closedByWindow = false;
    const int answer = exec();
    return m_closedByWindow || answer != QMessageBox::No;
}

void CloseConfirmation::closeEvent(QCloseEvent *event)
{
    // Escape and the buttons never get here; only a close request on the box itself does.
    m_closedByWindow = true;
    QMessageBox::closeEvent(event);
}
