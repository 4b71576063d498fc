/*
 * Keeps measured label sizes under a key made from the text, so a text whose key is known costs a
 * lookup instead of a measurement. showText sets the text before it asks for the width, because
 * sizeHint builds the key from the label's current text. The kept sizes hold for one font and
 * style.
 */
#include "counterlabel.h"

#include <QEvent>

namespace {
// Beyond this many texts, each of a size of its own, the label measures afresh.
constexpr qsizetype MostSizesKept = 4096;
}

CounterLabel::CounterLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void CounterLabel::showText(const QString &text)
{
    // Of a fixed size, a new text neither asks for a layout nor moves anything.
    setText(text);
    setFixedWidth(sizeHint().width());
}

QString CounterLabel::sizeKey(const QString &text) const
{
    if (m_digitsOfOneWidth < 0) {
        const QFontMetricsF metrics(font());
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        m_digitsOfOneWidth = 1;
        for (char digit = '1'; digit <= '9'; ++digit) {
            if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
                m_digitsOfOneWidth = 0;
        }
    }
    if (!m_digitsOfOneWidth)
        return text;
    // "Play: 17" and "Play: 42" both become "Play: 00"; "Play: 100" becomes "Play: 000" and is
    // measured anew.
    QString key = text;
    for (QChar &c : key) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    return key;
}

QSize CounterLabel::sizeHint() const
{
    const QString key = sizeKey(text());
    const auto found = m_sizes.constFind(key);
    if (found != m_sizes.constEnd())
        return *found;
    if (m_sizes.size() >= MostSizesKept)
        m_sizes.clear();
    const QSize size = QLabel::sizeHint();
    m_sizes.insert(key, size);
    return size;
}

void CounterLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Both go before sizeHint() is asked, or it would answer with the old font's width.
        m_sizes.clear();
        m_digitsOfOneWidth = -1;
        setFixedWidth(sizeHint().width());
    }
}
