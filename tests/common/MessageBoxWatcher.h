#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers message boxes as a user would: every box that shows up is recorded and then closed
// with its OK button, so a test can run code that shows a modal box.
class MessageBoxWatcher : public QObject
{
    Q_OBJECT

public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QList<QMessageBox::StandardButton> buttons;
        bool plain; // no style sheet and the window manager's own frame
    };

    explicit MessageBoxWatcher(QObject *parent = nullptr);

    QList<Seen> seen;

private:
    void answer();

    QTimer m_poll;
};
