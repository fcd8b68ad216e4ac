#include "MessageBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxWatcher::MessageBoxWatcher(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, &MessageBoxWatcher::answer);
    m_poll.start();
}

void MessageBoxWatcher::answer()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible())
            continue;
        const bool plain = box->styleSheet().isEmpty() && qApp->styleSheet().isEmpty()
            && !box->windowFlags().testFlag(Qt::FramelessWindowHint);
        Seen s{box->windowTitle(), box->text(), box->icon(), {}, plain};
        const auto buttons = box->buttons();
        for (QAbstractButton *b : buttons)
            s.buttons.append(box->standardButton(b));
        seen.append(s);
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }
}
