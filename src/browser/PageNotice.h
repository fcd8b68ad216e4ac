#pragma once

#include "browser/PageOverlay.h"

class QCheckBox;
class QLabel;
class QPushButton;

// A notice laid over a page: what happened (its process died, its site cannot be reached, it
// said something while out of sight), and a button for what the user can do about it. The text
// is shown as plain text, whole (a long one scrolls). Screen readers announce the text.
class PageNotice : public PageOverlay
{
    Q_OBJECT

public:
    // name tells the notices over one page apart, for screen readers and tests.
    PageNotice(QWidget *page, const QString &name);

    // Covers the page with text, a button when action is given, and a box to tick when choice is.
    void showText(const QString &text, const QString &action = QString(), const QString &choice = QString());
    // Covers the page with text and two buttons, for two ways out.
    void showChoice(const QString &text, const QString &action, const QString &otherAction);

    bool choiceTicked() const;

    // Gives the keyboard to the notice's button.
    void focusAction();

signals:
    void actionClicked();
    void otherActionClicked();

private:
    QLabel *m_text;
    QCheckBox *m_choice;
    QPushButton *m_action;
    QPushButton *m_otherAction;
};
