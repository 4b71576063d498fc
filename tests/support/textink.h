#pragma once

#include <QImage>
#include <QString>

class QWidget;

// How much of a text a widget draws, as its pixels tell: the darkness of `shot` (what is
// on show of the widget, cut to its text's part) against its own background, over that of
// the text drawn whole in the widget's font and colour at the shot's scale. The darkness of
// a glyph is its covered area, which stays the same wherever it falls between pixels: a
// share well below 1 means part of the text was cut off.
double shownShareOfText(const QImage &shot, const QWidget *widget, const QString &text);

// The part of the window's pixels that shows `area` of `widget` (in the widget's own
// coordinates), as the window draws it: clipped by every parent on the way.
QImage shotOf(const QWidget *widget, QRect area);
