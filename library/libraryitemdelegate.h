#pragma once

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

// Draws a library item with the glyph of its level, or the selected glyph while it is
// selected; hides the selection while the view lacks the focus and underlines the
// item under the mouse.
class LibraryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    LibraryItemDelegate(const QList<QIcon> &glyphs, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QList<QIcon> m_glyphs;
};
