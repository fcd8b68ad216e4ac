#include "browser/PageNotice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QVBoxLayout>

PageNotice::PageNotice(QWidget *page, const QString &name)
    : PageOverlay(page)
{
    setObjectName(name);
    setAutoFillBackground(true);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("noticeText"));
    // What a page wrote is shown as text: no markup, no links.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_text);
    m_choice = new QCheckBox(this);
    m_choice->setObjectName(QStringLiteral("noticeChoice"));
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("noticeAction"));
    // Enter presses it when it has the keys, as in a dialog.
    m_action->setAutoDefault(true);
    m_otherAction = new QPushButton(this);
    m_otherAction->setObjectName(QStringLiteral("noticeOtherAction"));
    m_otherAction->hide();
    // As tall as the text needs, centred on the page with its buttons; a text taller than the
    // page scrolls.
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(scroll);
    column->addWidget(m_choice, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_action);
    buttons->addWidget(m_otherAction);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    connect(m_action, &QPushButton::clicked, this, &PageNotice::actionClicked);
    connect(m_otherAction, &QPushButton::clicked, this, &PageNotice::otherActionClicked);
}

void PageNotice::showText(const QString &text, const QString &action, const QString &choice)
{
    m_text->setText(text);
    // What a screen reader announces for the notice.
    setAccessibleName(text);
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
    m_choice->setText(choice);
    m_choice->setChecked(false);
    m_choice->setVisible(!choice.isEmpty());
    m_otherAction->hide();
    showOver();
}

void PageNotice::showChoice(const QString &text, const QString &action, const QString &otherAction)
{
    showText(text, action);
    m_otherAction->setText(otherAction);
    m_otherAction->show();
}

void PageNotice::focusAction()
{
    m_action->setFocus(Qt::OtherFocusReason);
}

bool PageNotice::choiceTicked() const
{
    return !m_choice->isHidden() && m_choice->isChecked();
}
