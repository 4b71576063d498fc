#include "textpanel.h"

#include "counterlabel.h"

TextPanel::TextPanel(const QString &labelName, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_label(new CounterLabel(this))
{
    m_label->setObjectName(labelName);
    m_label->showText(text);
}

void TextPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // As high as the panel, the text where the bar's other panels have theirs; as wide as
    // its text, so that a new one repaints no more of the bar than it covers.
    m_label->setFixedHeight(height());
}
