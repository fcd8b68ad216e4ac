#include "components/TcxTabSheet.h"

#include "components/TcxPageControl.h"

#include <QStyle>

TcxTabSheet::TcxTabSheet(QWidget *parent)
    : QWidget(parent)
{
}

TcxPageControl *TcxTabSheet::PageControl() const
{
    // Still there: a sheet taken off its page control keeps no claim on it.
    if (m_pageControl && m_pageControl->indexOf(this) >= 0)
        return m_pageControl;
    return nullptr;
}

QString TcxTabSheet::Caption() const
{
    const TcxPageControl *pages = PageControl();
    return pages ? pages->tabText(pages->indexOf(this)) : windowTitle();
}

void TcxTabSheet::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    if (TcxPageControl *pages = PageControl())
        pages->setTabText(pages->indexOf(this), caption);
}

void TcxTabSheet::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    if (TcxPageControl *pages = PageControl()) {
        const int index = pages->indexOf(this);
        pages->setTabIcon(index, highlighted ? style()->standardIcon(QStyle::SP_MessageBoxQuestion) : QIcon());
        pages->setTabToolTip(index, highlighted ? tr("此页有消息等你查看") : QString());
    }
}

void TcxTabSheet::Show()
{
    setVisible(true);
    if (TcxPageControl *pages = PageControl())
        pages->setActivePage(this);
}
