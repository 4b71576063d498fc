#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class FileWorker;
class FolderTree;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

// The folder choice of File > Load: the text "Select Directory" above a tree of the
// file system's folders, a line to type a folder into, OK and Cancel. Application-modal.
// Unlike Qt's file dialog it keeps no history between runs: it writes no settings.
//
// Its own thread never asks the file system, so that it opens, repaints and closes at once
// also when a folder on its way lies on a file server that stopped answering: the tree's
// levels are listed on a worker (FolderTree) and the tree opens towards the preselected
// folder as they come; whether the typed folder is one is found out on a worker too, and OK
// pressed meanwhile takes effect once it is.
class FolderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FolderDialog(QWidget *parent = nullptr);
    ~FolderDialog() override;

    // Puts `folder` into the line, and opens the tree towards it, selects it and scrolls it
    // into view once the levels on the way are in; a folder that is not there is never reached.
    void preselect(const QString &folder);

    // The folder typed or selected, cleaned, with native separators; empty while none is.
    QString folder() const;
    // Whether it has been found to be a folder.
    bool folderConfirmed() const;
    // Whether a worker is still finding out whether a folder typed is one.
    bool checking() const { return m_checks > 0; }

    // Shows the dialog and waits: the chosen folder, or nothing when it was cancelled.
    static std::optional<QString> choose(QWidget *parent, const QString &preselected);

public slots:
    void accept() override;

private:
    // Until the user moves elsewhere, each level that comes in keeps the preselected folder
    // in view.
    void keepPreselectionInView();
    void showSelection(QTreeWidgetItem *current);
    // Asks a worker whether the folder typed is one; OK stays usable until it has answered.
    void checkFolder();
    void folderChecked(const QString &folder, bool isFolder);

    FolderTree *m_tree;
    QLineEdit *m_path;
    QPushButton *m_ok;
    QTreeWidgetItem *m_preselected = nullptr; // rows are never taken away
    QString m_preselection;           // the folder the tree opens towards, as the line shows it
    QString m_confirmed;              // the last folder a worker found to be one
    bool m_acceptWhenChecked = false; // OK was pressed before the answer came
    int m_checks = 0;                 // checks asked for and not answered yet
    std::unique_ptr<FileWorker> m_checker;
};
