/*
 * Shows a page's dialog as a modal box: the page's message as selectable plain text, a line edit
 * only for a prompt, a tick box only when blocking is offered, and Ok or Ok/Cancel buttons. The
 * caller reads value() and blockFurther() once it has closed.
 */
#include "browser/PageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

PageDialog::PageDialog(Kind kind, const QUrl &origin, const QString &message, const QString &value,
                       bool offerBlocking, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pageDialog"));
    setWindowTitle(caption(origin));

    auto *column = new QVBoxLayout(this);
    auto *text = new QLabel(message, this);
    // A page's text, shown as text: no markup, no links.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    if (kind == Prompt) {
        m_value = new QLineEdit(value, this);
        column->addWidget(m_value);
    }
    if (offerBlocking) {
        m_block = new QCheckBox(tr("禁止此网页再显示对话框"), this);
        m_block->setObjectName(QStringLiteral("blockDialogs"));
        column->addWidget(m_block);
    }
    // An Alert gets Ok alone; Confirm, Prompt and LeavePage also get Cancel, which rejects the
    // dialog.
    auto *buttons = new QDialogButtonBox(kind == Alert ? QDialogButtonBox::Ok
                                                       : QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         this);
    // LeavePage relabels the same two buttons, so 离开 still accepts and 留下 still rejects.
    if (kind == LeavePage) {
        buttons->button(QDialogButtonBox::Ok)->setText(tr("离开"));
        buttons->button(QDialogButtonBox::Cancel)->setText(tr("留下"));
    }
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString PageDialog::caption(const QUrl &origin)
{
    const QString host = origin.host();
    // An origin with no host gets the general caption, not "来自  的消息" with a gap.
    return host.isEmpty() ? tr("网页消息") : tr("来自 %1 的消息").arg(host);
}

QString PageDialog::value() const
{
    // Only a Prompt has a line edit; any other kind gives an empty QString.
    return m_value ? m_value->text() : QString();
}

bool PageDialog::blockFurther() const
{
    // The box exists only when offerBlocking was given, so this is false otherwise.
    return m_block && m_block->isChecked();
}
