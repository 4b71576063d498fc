#pragma once

#include <QMessageBox>

// The question asked before the main window closes. Only the answer No keeps the
// window open: Escape answers No, but closing the box by its own close button
// lets the window close, as Yes and Enter do.
class CloseConfirmation : public QMessageBox
{
    Q_OBJECT

public:
    explicit CloseConfirmation(QWidget *parent = nullptr);

    // Shows the box modally; true unless the user answered No.
    bool allowsClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closedByWindow = false;
};
