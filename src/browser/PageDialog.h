#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// A page's alert, confirm or prompt, or the question whether to leave a page that asks for it,
// captioned with the page's host. From the second dialog of a page on it offers to stop that
// page opening more.
class PageDialog : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Alert, Confirm, Prompt, LeavePage };

    PageDialog(Kind kind, const QUrl &origin, const QString &message, const QString &value,
               bool offerBlocking, QWidget *parent);

    // "来自 HOST 的消息", what the dialog and the page's other messages are captioned with.
    static QString caption(const QUrl &origin);

    QString value() const;
    bool blockFurther() const;

private:
    QLineEdit *m_value = nullptr;
    QCheckBox *m_block = nullptr;
};
