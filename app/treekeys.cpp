#include "treekeys.h"

#include "keytable.h"

#include <QKeyEvent>
#include <QTreeView>

TreeKeys::TreeKeys(QTreeView *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
}

bool TreeKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<TreeKey> use = treeKeyForKey(key->key(), key->modifiers(), key->nativeVirtualKey(), ThisPlatformsNativeKeys);
    if (!use)
        return false;
    const QModelIndex current = m_view->currentIndex();
    switch (*use) {
    case TreeKey::Typed:
        // As the view takes any other character: Ctrl and Alt make it no character.
        if (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            m_view->keyboardSearch(key->text());
        break;
    case TreeKey::Expand:
        if (current.isValid())
            m_view->expand(current);
        break;
    case TreeKey::Collapse:
        if (current.isValid())
            m_view->collapse(current);
        break;
    case TreeKey::ExpandAll:
        // Without a row the view would open the whole tree.
        if (current.isValid())
            m_view->expandRecursively(current);
        break;
    }
    return true;
}
