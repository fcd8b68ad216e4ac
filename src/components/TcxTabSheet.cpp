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
    }
    updateTabTip();
}

void TcxTabSheet::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    updateTabTip();
}

void TcxTabSheet::updateTabTip()
{
    TcxPageControl *pages = PageControl();
    if (!pages)
        return;
    QStringList lines;
    if (!m_hint.isEmpty())
        lines << m_hint;
    if (m_highlighted)
        lines << tr("此页有消息等你查看");
    pages->setTabToolTip(pages->indexOf(this), lines.join(QLatin1Char('\n')));
}

void TcxTabSheet::Show()
{
    setVisible(true);
    if (TcxPageControl *pages = PageControl())
        pages->setActivePage(this);
}
