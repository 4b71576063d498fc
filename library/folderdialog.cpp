/*
 * Ties a folder tree and a text line together, with the line as the one source of the answer.
 * Selecting in the tree rewrites the line, and a change of the line runs checkFolder, which has a
 * worker test the folder unless it is the one last confirmed. The answer comes back to
 * folderChecked and counts just while the line still names the same folder. OK closes the dialog
 * once the folder is confirmed; an OK pressed earlier is remembered until then.
 */
#include "folderdialog.h"

#include "fileworker.h"
#include "foldertree.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

FolderDialog::FolderDialog(QWidget *parent)
    : QDialog(parent)
    , m_tree(new FolderTree(this))
    , m_path(new QLineEdit(this))
    , m_checker(std::make_unique<FileWorker>())
{
    setObjectName(QStringLiteral("FolderDialog"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setWindowModality(Qt::ApplicationModal);

    auto *text = new QLabel(QStringLiteral("Select Directory"), this);
    text->setObjectName(QStringLiteral("FolderDialogText"));
    m_tree->setObjectName(QStringLiteral("FolderTree"));
    text->setBuddy(m_tree);

    m_path->setObjectName(QStringLiteral("FolderPath"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_path);
    layout->addWidget(buttons);
    resize(420, 480);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &FolderDialog::showSelection);
    connect(m_tree, &FolderTree::reached, this, [this](QTreeWidgetItem *item) {
        m_preselected = item;
        keepPreselectionInView();
    });
    connect(m_tree, &FolderTree::levelRead, this, &FolderDialog::keepPreselectionInView);
    // Once the user scrolls, where the view stands is theirs.
    connect(m_tree->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        // actionTriggered reports the user's moves but not the scrolling that scrollToItem does,
        // which would otherwise end the following at its first step.
        m_preselected = nullptr;
        m_tree->stopOpening();
    });
    connect(m_path, &QLineEdit::textChanged, this, &FolderDialog::checkFolder);
    connect(buttons, &QDialogButtonBox::accepted, this, &FolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The line is still empty here, so this just disables OK.
    checkFolder();
}

// Defined here because unique_ptr needs the complete FileWorker type to delete it.
FolderDialog::~FolderDialog() = default;

void FolderDialog::preselect(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Neither cleaning a path nor making it absolute asks the file system.
    const QString path = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath());
    // Set before the text: setText runs checkFolder at once, and a line that differs from
    // m_preselection stops the tree's opening.
    m_preselection = QDir::toNativeSeparators(path);
    m_path->setText(m_preselection);
    m_tree->openTowards(path);
}

void FolderDialog::keepPreselectionInView()
{
    if (m_preselected)
        m_tree->scrollToItem(m_preselected, QAbstractItemView::PositionAtCenter);
}

QString FolderDialog::folder() const
{
    const QString typed = m_path->text().trimmed();
    if (typed.isEmpty())
        return {};
    // Works on the text alone, so links stay unresolved: " /srv/a/../b/ " gives "/srv/b" on Linux.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(typed).absoluteFilePath()));
}

bool FolderDialog::folderConfirmed() const
{
    return !m_confirmed.isEmpty() && m_confirmed == folder();
}

void FolderDialog::showSelection(QTreeWidgetItem *current)
{
    if (!current)
        return;
    if (current != m_preselected)
        m_preselected = nullptr;
    m_path->setText(QDir::toNativeSeparators(FolderTree::pathOf(current)));
}

void FolderDialog::checkFolder()
{
    // An edit after OK takes that OK back, as it was given for the earlier text.
    m_acceptWhenChecked = false;
    const QString typed = folder();
    // A folder typed or chosen takes the place of the preselection the tree still opens to.
    if (typed != m_preselection)
        m_tree->stopOpening();
    m_ok->setEnabled(!typed.isEmpty());
    if (typed.isEmpty() || typed == m_confirmed)
        return;
    ++m_checks;
    m_checker->run([typed] { return QFileInfo(typed).isDir(); }, [this, typed](bool isFolder) { folderChecked(typed, isFolder); });
}

void FolderDialog::folderChecked(const QString &checked, bool isFolder)
{
    // Counted down for outdated answers too, or checking() would stay true for good.
    --m_checks;
    // An answer for a text typed over since is of no use: it must not take the place of the
    // folder found for the text there now.
    if (checked != folder())
        return;
    if (isFolder)
        m_confirmed = checked;
    // A no disables OK; the next edit that leaves some text enables it again in checkFolder.
    m_ok->setEnabled(isFolder);
    if (isFolder && std::exchange(m_acceptWhenChecked, false))
        QDialog::accept();
}

void FolderDialog::accept()
{
    if (folderConfirmed())
        QDialog::accept();
    else if (!folder().isEmpty())
        m_acceptWhenChecked = true;
}

std::optional<QString> FolderDialog::choose(QWidget *parent, const QString &preselected)
{
    FolderDialog dialog(parent);
    dialog.preselect(preselected);
    if (dialog.exec() != QDialog::Accepted || !dialog.folderConfirmed())
        return std::nullopt;
    return dialog.folder();
}
