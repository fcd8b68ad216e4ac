#include "MessageBoxWatcher.h"

#include <QAbstractButton>

MessageBoxWatcher::MessageBoxWatcher()
    : m_answerer([this](QMessageBox *box) { answer(box); })
{
}

void MessageBoxWatcher::answer(QMessageBox *box)
{
    const bool plain = box->styleSheet().isEmpty() && qApp->styleSheet().isEmpty()
        && !box->windowFlags().testFlag(Qt::FramelessWindowHint);
    Seen s{box->windowTitle(), box->text(), box->icon(), {}, plain,
           box->parentWidget() ? box->parentWidget()->window() : nullptr};
    const auto buttons = box->buttons();
    for (QAbstractButton *b : buttons)
        s.buttons.append(box->standardButton(b));
    seen.append(s);
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}
