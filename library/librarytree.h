#pragma once

#include <QList>
#include <Qt>

struct LibraryFolder;
class QString;
class QTreeWidget;
class QTreeWidgetItem;

// Glyphs of the library tree, as indexes into the window's image list.
enum LibraryGlyph : int { SelectedGlyph = 0, BelowGlyph = 1, TopGlyph = 2 };

// Where an item keeps the glyph of its level; the selected item shows SelectedGlyph instead.
inline constexpr int ImageIndexRole = Qt::UserRole;

// Reads the folders directly inside `folder` as top-level items of `view` (there is no
// `parent` at this level) and every folder below them, each item expanded. Hidden
// folders, names beginning with "." and anything that is no folder are left out; a
// folder that cannot be read gives an empty level. A folder link that leads back to a
// folder being read above it is shown but not entered.
void Verzeichnisstruktur_Einlesen(QTreeWidget *view, const QString &folder, QTreeWidgetItem *parent);

// The same below the item `parent`, whose folder is `folder`.
void Unterverzeichnisstruktur_Einlesen(QTreeWidget *view, const QString &folder, QTreeWidgetItem *parent);

// Adds folders read apart from the view (readLibraryFolders) as top-level items of
// `view`, as Verzeichnisstruktur_Einlesen does with those it reads itself.
void fillLibraryTree(QTreeWidget *view, const QList<LibraryFolder> &folders);

// A row of the library for the folder `name`: its caption can be edited, and it shows `glyph`.
QTreeWidgetItem *libraryItem(const QString &name, LibraryGlyph glyph);

// The captions from the top-level item down to `item`, joined by the path separator.
QString SelectedPath(const QTreeWidgetItem *item);
