#include "components/TcxPageControl.h"

#include "components/HiddenGeometry.h"
#include "components/TcxTabSheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace {

class FixedHeightTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

    int tabHeight = 0;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize hint = QTabBar::tabSizeHint(index);
        if (tabHeight > 0)
            hint.setHeight(tabHeight);
        return hint;
    }
    QSize minimumTabSizeHint(int index) const override
    {
        QSize hint = QTabBar::minimumTabSizeHint(index);
        if (tabHeight > 0)
            hint.setHeight(tabHeight);
        return hint;
    }
};

FixedHeightTabBar *fixedTabBar(const QTabWidget *pages)
{
    return static_cast<FixedHeightTabBar *>(pages->tabBar());
}

} // namespace

TcxPageControl::TcxPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new FixedHeightTabBar(this));
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, &TcxPageControl::tabMenu);
}

int TcxPageControl::TabHeight() const
{
    return fixedTabBar(this)->tabHeight;
}

void TcxPageControl::setTabHeight(int pixels)
{
    auto *bar = fixedTabBar(this);
    bar->tabHeight = pixels;
    // The bar caches its tab sizes; a font change is the public way to make it measure again.
    QEvent changed(QEvent::FontChange);
    QCoreApplication::sendEvent(bar, &changed);
    bar->updateGeometry();
}

void TcxPageControl::setFontSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    // Set on the bar too: a style sheet applied later re-resolves the bar's inherited font.
    tabBar()->setFont(f);
}

TcxTabSheet *TcxPageControl::ActivePage() const
{
    return qobject_cast<TcxTabSheet *>(currentWidget());
}

void TcxPageControl::setActivePage(TcxTabSheet *sheet)
{
    setCurrentWidget(sheet);
}

void TcxPageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    // The stack of sheets, whose resizes the page control hands on to the sheets out of view.
    widget(index)->parentWidget()->installEventFilter(this);
    placeSheets();
    auto *sheet = qobject_cast<TcxTabSheet *>(widget(index));
    if (!sheet)
        return;
    sheet->m_pageControl = this;
}

void TcxPageControl::tabMenu(const QPoint &at)
{
    // What the sheet's content offers for its tab (a browser: its page's sound).
    QWidget *sheet = widget(tabBar()->tabAt(at));
    if (!sheet || sheet->actions().isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(sheet->actions());
    menu->popup(tabBar()->mapToGlobal(at));
}

void TcxPageControl::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    placeSheets();
}

bool TcxPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && count() > 0 && watched == widget(0)->parentWidget())
        placeSheets();
    return QTabWidget::eventFilter(watched, event);
}

void TcxPageControl::placeSheets()
{
    if (count() == 0)
        return;
    QWidget *stack = widget(0)->parentWidget();
    if (!isVisible()) {
        // Where Qt's tab widget puts the stack once it is shown.
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        stack->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this));
    }
    for (int i = 0; i < count(); ++i) {
        QWidget *sheet = widget(i);
        sheet->setGeometry(stack->rect());
        if (!sheet->isVisible())
            HiddenGeometry::settle(sheet);
    }
}
