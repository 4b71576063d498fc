#pragma once

#include "mainform.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The real main window working from a temporary folder of its own, for one test
// function at a time: open() in init(), close() in cleanup().
class ShownWindow
{
public:
    // Creates the window on the folder and shows it; false if it never got exposed.
    bool open();

    // Closes any open box, destroys the window without the close question and
    // empties the folder for the next test.
    void close();

    TFormMain *get() const { return m_window.get(); }
    TFormMain *operator->() const { return m_window.get(); }

    // A numeric-keypad key pressed on the window, and its answers waited for; Shift, Ctrl
    // or Alt may come with it.
    void press(Qt::Key key, Qt::KeyboardModifiers extra = Qt::NoModifier) const;

    // Waits until the workers have answered all the window asked of them (the library's
    // tree, the frames, the folders) and the answers are shown; false after ten seconds.
    [[nodiscard]] bool settle() const { return settled(m_window.get()); }
    [[nodiscard]] static bool settled(TFormMain *window);

    // The counters and the picture on show.
    QString showText() const;
    QString playText() const;
    const QImage &display() const;

    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormMain> m_window;
};
