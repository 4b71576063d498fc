#include "folderdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

FolderDialog::FolderDialog(QWidget *parent)
    : QDialog(parent)
    , m_model(new QFileSystemModel(this))
    , m_tree(new QTreeView(this))
    , m_path(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FolderDialog"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setWindowModality(Qt::ApplicationModal);

    auto *text = new QLabel(QStringLiteral("Select Directory"), this);
    text->setObjectName(QStringLiteral("FolderDialogText"));

    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QString());

    m_tree->setObjectName(QStringLiteral("FolderTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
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

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &FolderDialog::showSelection);
    connect(m_model, &QFileSystemModel::directoryLoaded, this, &FolderDialog::keepPreselectionInView);
    // The model sorts a level some time after it arrived.
    connect(m_model, &QFileSystemModel::layoutChanged, this, &FolderDialog::keepPreselectionInView);
    // Once the user scrolls, where the view stands is theirs.
    connect(m_tree->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_preselected = QPersistentModelIndex(); });
    connect(m_path, &QLineEdit::textChanged, this, &FolderDialog::updateOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateOk();
}

void FolderDialog::preselect(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QModelIndex index = m_model->index(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_preselected = index;
    keepPreselectionInView();
}

void FolderDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepPreselectionInView();
}

void FolderDialog::keepPreselectionInView()
{
    if (!m_preselected.isValid())
        return;
    for (QModelIndex above = m_preselected.parent(); above.isValid(); above = above.parent())
        m_tree->expand(above);
    m_tree->scrollTo(m_preselected, QAbstractItemView::PositionAtCenter);
}

QString FolderDialog::folder() const
{
    const QString typed = m_path->text().trimmed();
    if (typed.isEmpty() || !QFileInfo(typed).isDir())
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(typed).absoluteFilePath()));
}

void FolderDialog::showSelection()
{
    const QModelIndex current = m_tree->currentIndex();
    if (current != m_preselected)
        m_preselected = QPersistentModelIndex();
    if (current.isValid())
        m_path->setText(QDir::toNativeSeparators(m_model->filePath(current)));
}

void FolderDialog::updateOk()
{
    m_ok->setEnabled(!folder().isEmpty());
}

std::optional<QString> FolderDialog::choose(QWidget *parent, const QString &preselected)
{
    FolderDialog dialog(parent);
    dialog.preselect(preselected);
    if (dialog.exec() != QDialog::Accepted || dialog.folder().isEmpty())
        return std::nullopt;
    return dialog.folder();
}
