/*
 * Passes the choice straight on to FolderDialog, which shows it and waits.
 */
#include "folderchoice.h"

#include "folderdialog.h"

std::optional<QString> chooseFolderFor(QWidget *owner, const QString &preselect)
{
    return FolderDialog::choose(owner, preselect);
}
