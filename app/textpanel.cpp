#include "textpanel.h"

#include <QLabel>

TextPanel::TextPanel(const QString &labelName, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this))
{
    m_label->setObjectName(labelName);
}

void TextPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(rect());
}
