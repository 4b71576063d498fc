#include "keyrecorder.h"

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
    return QStringLiteral("keysym 0x%1, Qt key %2 (0x%3), modifiers %4")
        .arg(keysym, 4, 16, QLatin1Char('0'))
        .arg(QKeySequence(key).toString(), -6)
        .arg(key, 0, 16)
        .arg(names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('+')));
}

KeyRecorder::KeyRecorder(QWidget *widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

bool KeyRecorder::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_presses.append({key->key(), key->modifiers(), key->nativeVirtualKey(), key->nativeScanCode()});
    }
    return false;
}
