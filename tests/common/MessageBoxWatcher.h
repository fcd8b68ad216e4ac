#pragma once

#include "DialogAnswerer.h"

#include <QMessageBox>

// Answers message boxes as a user would: every box that shows up is recorded and then closed
// with its OK button, so a test can run code that shows a modal box.
class MessageBoxWatcher
{
public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QList<QMessageBox::StandardButton> buttons;
        bool plain; // no style sheet and the window manager's own frame
        QWidget *over; // the window the box belongs to (kept above it), if any
    };

    MessageBoxWatcher();

    QList<Seen> seen;

private:
    void answer(QMessageBox *box);

    DialogAnswerer<QMessageBox> m_answerer;
};
