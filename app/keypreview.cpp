/*
 * Filters the whole application's events for key presses aimed at one window's widgets and turns
 * keypad keys into commandKeyPressed.
 */
#include "keypreview.h"

#include "windowlog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    if (receiver->window() != m_window)
        return false;
    // Qt offers an unaccepted press to the parent widget as the same event object. The address
    // alone does not prove that, as a later press may reuse it, so the receiver must also be the
    // last one's parent.
    const bool passedOn = event == m_lastEvent && m_lastReceiver && receiver == m_lastReceiver->parentWidget();
    m_lastEvent = event;
    m_lastReceiver = receiver;
    if (passedOn)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<KeypadCommand> keypad = commandForKey(key->key(), key->modifiers(), key->nativeVirtualKey(), ThisPlatformsNativeKeys);
    if (!keypad)
        return false;
    qCInfo(lcWindow).noquote() << "keypad:" << QKeySequence(key->key()).toString();
    emit commandKeyPressed(keypad->command);
    return keypad->form == KeypadForm::Cursor;
}
