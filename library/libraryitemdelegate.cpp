/*
 * Adjusts the style option that QStyledItemDelegate fills and leaves the painting to the base
 * class. The constructor prepares an icon for each glyph, and initStyleOption picks one by the
 * number stored under ImageIndexRole.
 */
#include "libraryitemdelegate.h"

#include "librarytree.h"

#include <QWidget>

LibraryItemDelegate::LibraryItemDelegate(const QList<QIcon> &glyphs, QObject *parent)
    : QStyledItemDelegate(parent)
{
    // The selected item shows its glyph as it is, not tinted in the selection colour.
    for (const QIcon &glyph : glyphs) {
        QIcon untinted;
        for (const QSize &size : glyph.availableSizes()) {
            untinted.addPixmap(glyph.pixmap(size), QIcon::Normal);
            untinted.addPixmap(glyph.pixmap(size), QIcon::Selected);
        }
        m_glyphs.append(untinted);
    }
}

void LibraryItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);

    const QVariant levelGlyph = index.data(ImageIndexRole);
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    const int glyph = selected ? int(SelectedGlyph) : levelGlyph.toInt();
    // A row without a stored level keeps the base class's icon, even while selected.
    if (levelGlyph.isValid() && glyph >= 0 && glyph < m_glyphs.size()) {
        option->icon = m_glyphs[glyph];
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

    // The glyph must be chosen before this flag is cleared: a selected row in an unfocused view
    // loses its highlight but keeps SelectedGlyph.
    if (selected && option->widget && !option->widget->hasFocus())
        option->state &= ~QStyle::State_Selected;

    if (option->state.testFlag(QStyle::State_MouseOver)) {
        option->font.setUnderline(true);
        const QColor hot = option->palette.color(QPalette::Link);
        option->palette.setColor(QPalette::Text, hot);
        option->palette.setColor(QPalette::HighlightedText, hot);
    }
}
