#pragma once

#include <QDialog>
#include <QPersistentModelIndex>

#include <optional>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The folder choice of File > Load: the text "Select Directory" above a tree of the
// file system's folders, a line to type a folder into, OK and Cancel. Application-modal.
// Unlike Qt's file dialog it keeps no history between runs: it writes no settings.
class FolderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FolderDialog(QWidget *parent = nullptr);

    // Opens the tree at `folder`, selects it and scrolls it into view, if it is a folder;
    // otherwise nothing is selected.
    void preselect(const QString &folder);

    // The folder chosen, with native separators; empty while none is.
    QString folder() const;

    // Shows the dialog and waits: the chosen folder, or nothing when it was cancelled.
    static std::optional<QString> choose(QWidget *parent, const QString &preselected);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The file system's folders arrive a level at a time, after the dialog has opened, and
    // are sorted later still: until the user moves elsewhere, each change keeps the
    // preselected folder in view.
    void keepPreselectionInView();
    void showSelection();
    void updateOk();

    QFileSystemModel *m_model;
    QTreeView *m_tree;
    QLineEdit *m_path;
    QPushButton *m_ok;
    QPersistentModelIndex m_preselected;
};
