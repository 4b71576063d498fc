#include "textpanel.h"

#include <QLabel>

TextPanel::TextPanel(const QString &labelName, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this))
{
    m_label->setObjectName(labelName);
    m_label->setTextFormat(Qt::PlainText);
}

void TextPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Of a fixed size, a new text is only painted: nothing is laid out again.
    m_label->setFixedSize(size());
}
