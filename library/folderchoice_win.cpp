#include "folderchoice.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

namespace {

// The system's boxes for a drive without a disk and the like stay away while the user
// browses: such a drive simply shows nothing.
class CriticalErrorBoxesOff
{
public:
    CriticalErrorBoxesOff() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &m_before); }
    ~CriticalErrorBoxesOff() { SetThreadErrorMode(m_before, nullptr); }
    CriticalErrorBoxesOff(const CriticalErrorBoxesOff &) = delete;
    CriticalErrorBoxesOff &operator=(const CriticalErrorBoxesOff &) = delete;

private:
    DWORD m_before = 0;
};

// The browser of the new style needs COM on this thread; Qt has usually started it already.
class ComOnThisThread
{
public:
    ComOnThisThread() : m_started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComOnThisThread()
    {
        if (m_started)
            CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread &) = delete;
    ComOnThisThread &operator=(const ComOnThisThread &) = delete;

private:
    bool m_started;
};

// Scrolls the browser's tree to its selected folder: the browser of the new style selects
// a folder without always bringing it into view.
void showSelection(HWND browser)
{
    const HWND control = FindWindowExW(browser, nullptr, L"SHBrowseForFolder ShellNameSpace Control", nullptr);
    const HWND tree = FindWindowExW(control ? control : browser, nullptr, WC_TREEVIEWW, nullptr);
    if (!tree)
        return;
    if (const HTREEITEM selected = TreeView_GetSelection(tree))
        TreeView_EnsureVisible(tree, selected);
}

// The folder an item of the browser stands for; SHGetPathFromIDListW stops at MAX_PATH.
std::optional<std::wstring> folderOf(PCIDLIST_ABSOLUTE item)
{
    std::wstring path(32768, L'\0');
    if (!SHGetPathFromIDListEx(item, path.data(), DWORD(path.size()), GPFIDL_DEFAULT))
        return std::nullopt;
    path.resize(wcslen(path.c_str()));
    return path;
}

struct Preselection
{
    std::wstring folder;
    bool shown = false;
};

int CALLBACK browserEvent(HWND browser, UINT event, LPARAM item, LPARAM data)
{
    auto *preselection = reinterpret_cast<Preselection *>(data);
    if (preselection->folder.empty())
        return 0;
    if (event == BFFM_INITIALIZED)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, LPARAM(preselection->folder.c_str()));
    // Once the preselected folder is the selection, it is brought into view, once.
    if (event != BFFM_SELCHANGED || preselection->shown || !item)
        return 0;
    const std::optional<std::wstring> selected = folderOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(item));
    if (selected && _wcsicmp(selected->c_str(), preselection->folder.c_str()) == 0) {
        preselection->shown = true;
        showSelection(browser);
    }
    return 0;
}

// The browser takes a folder without its closing separator, but a drive's root with it.
std::wstring browserFolder(const QString &folder)
{
    QString path = QDir::toNativeSeparators(folder);
    while (path.size() > 3 && path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path.toStdWString();
}

}

std::optional<QString> chooseFolderFor(QWidget *owner, const QString &preselect)
{
    const ComOnThisThread com;
    const CriticalErrorBoxesOff quiet;
    Preselection preselection{QFileInfo(preselect).isDir() ? browserFolder(preselect) : std::wstring()};

    BROWSEINFOW browse{};
    // The owner is disabled while the browser is open, so the program's windows wait for it.
    browse.hwndOwner = owner ? HWND(owner->window()->winId()) : nullptr;
    browse.lpszTitle = L"Select Directory";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    browse.lpfn = browserEvent;
    browse.lParam = LPARAM(&preselection);

    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return std::nullopt;
    const std::optional<std::wstring> folder = folderOf(chosen);
    CoTaskMemFree(chosen);
    if (!folder)
        return std::nullopt;
    return QString::fromStdWString(*folder);
}
