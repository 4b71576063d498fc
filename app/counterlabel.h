#pragma once

#include <QHash>
#include <QLabel>
#include <QSize>
#include <QString>

// A label whose width follows its number, as the counters' do, without measuring every new
// number: where the font's digits are all of one width (tabular figures, as in Arial and
// its metric twins), "Play: 17" takes the width that "Play: 42" took, and a text is
// measured only when it has a new count of digits or signs. In a font whose digits differ,
// each text is measured once. Its height is its holder's to set.
class CounterLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CounterLabel(QWidget *parent = nullptr);

    // Shows `text` at its width. A text as long as the one before is only painted.
    void showText(const QString &text);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The text that stands for all those of the same size.
    QString sizeKey(const QString &text) const;

    mutable QHash<QString, QSize> m_sizes;
    mutable int m_digitsOfOneWidth = -1; // unknown until the first measure with the font
};
