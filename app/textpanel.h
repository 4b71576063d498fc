#pragma once

#include <QWidget>

class CounterLabel;

// A panel of the status bar whose text changes with every frame. A label laid out by
// the bar would have the whole bar laid out and repainted at each new text; held in a
// panel of its own that the bar lays out, it only repaints itself.
class TextPanel : public QWidget
{
    Q_OBJECT

public:
    // The label inside, named `labelName`, with `text`.
    TextPanel(const QString &labelName, const QString &text, QWidget *parent = nullptr);

    CounterLabel *label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CounterLabel *m_label;
};
