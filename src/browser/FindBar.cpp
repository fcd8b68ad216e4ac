#include "browser/FindBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

FindBar::FindBar(QWebEngineView *view)
    : PageOverlay(view), m_view(view)
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(tr("查找"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(tr("在网页中查找"));
    m_text->setAccessibleName(tr("在网页中查找"));
    m_text->setClearButtonEnabled(true);
    // The field's own clear button, named for screen readers.
    for (QToolButton *clear : m_text->findChildren<QToolButton *>())
        clear->setAccessibleName(tr("清除"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    auto *previous = new QToolButton(this);
    previous->setArrowType(Qt::UpArrow);
    previous->setAccessibleName(tr("上一个"));
    auto *next = new QToolButton(this);
    next->setArrowType(Qt::DownArrow);
    next->setAccessibleName(tr("下一个"));
    auto *done = new QToolButton(this);
    done->setText(tr("关闭"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_text);
    row->addWidget(m_count);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(done);

    connect(m_text, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { find(false); });
    connect(previous, &QToolButton::clicked, this, [this] { find(true); });
    connect(next, &QToolButton::clicked, this, [this] { find(false); });
    connect(done, &QToolButton::clicked, this, &FindBar::dismiss);
    auto *back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), m_text, nullptr, nullptr,
                               Qt::WidgetShortcut);
    connect(back, &QShortcut::activated, this, [this] { find(true); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::dismiss);
    connect(m_view->page(), &QWebEnginePage::findTextFinished, this,
            [this](const QWebEngineFindTextResult &result) {
                m_count->setText(result.numberOfMatches() ? QStringLiteral("%1/%2")
                                                                .arg(result.activeMatch())
                                                                .arg(result.numberOfMatches())
                                                          : tr("无结果"));
            });
}

void FindBar::open()
{
    showOver();
    m_text->setFocus();
    m_text->selectAll();
}

void FindBar::dismiss()
{
    hide();
    m_count->clear();
    m_view->page()->findText(QString());
    m_view->setFocus();
}

QRect FindBar::placeOver(const QRect &view) const
{
    const int width = qMin(360, view.width());
    return QRect(view.right() + 1 - width - 16, view.top(), width, sizeHint().height());
}

void FindBar::find(bool backward)
{
    if (m_text->text().isEmpty()) {
        m_count->clear();
        m_view->page()->findText(QString());
        return;
    }
    m_view->page()->findText(m_text->text(), backward ? QWebEnginePage::FindBackward
                                                      : QWebEnginePage::FindFlags());
}
