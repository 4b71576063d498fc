/*
 * Copies the key presses bound for one widget into a list as they pass an event filter, and can
 * put such a copy into words. The stage given to the constructor decides where the filter sits,
 * and so whether a press is seen before or after the application's other filters.
 */
#include "keyrecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

QString RecordedKey::describe() const
{
    QStringList names;
    const std::pair<Qt::KeyboardModifier, const char *> known[] = {
        {Qt::ShiftModifier, "Shift"}, {Qt::ControlModifier, "Ctrl"}, {Qt::AltModifier, "Alt"},
        {Qt::MetaModifier, "Meta"}, {Qt::KeypadModifier, "Keypad"}};
    for (const auto &[flag, name] : known) {
        if (modifiers.testFlag(flag))
            names.append(QLatin1String(name));
    }
    // The keysym is padded to four hex digits, so 0x41 reads 0x0041.
    return QStringLiteral("keysym 0x%1, Qt key %2 (0x%3), modifiers %4")
        .arg(keysym, 4, 16, QLatin1Char('0'))
        .arg(QKeySequence(key).toString())
        .arg(key, 0, 16)
        .arg(names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('+')));
}

KeyRecorder::KeyRecorder(QWidget *widget, Stage stage)
    : QObject(widget)
    , m_widget(widget)
{
    // The application's filters run before the widget's own, the last installed first.
    if (stage == Stage::Sent)
        qApp->installEventFilter(this);
    else
        widget->installEventFilter(this);
}

bool KeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, this filter sees the events of all its objects, so those of
    // other receivers must pass untouched.
    if (watched != m_widget || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const RecordedKey recorded{key->key(), key->modifiers(), key->nativeVirtualKey(), key->nativeScanCode()};
    m_presses.append(recorded);
    // The press is already in the list when the function is asked, so a dropped one is still
    // recorded; with no function set it travels on.
    return m_swallow && m_swallow(recorded);
}
