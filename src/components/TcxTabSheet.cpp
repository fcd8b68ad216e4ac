#include "components/TcxTabSheet.h"

#include "components/TcxPageControl.h"

TcxTabSheet::TcxTabSheet(QWidget *parent)
    : QWidget(parent)
{
}

TcxPageControl *TcxTabSheet::PageControl() const
{
    // Inside a tab widget a page's direct parent is the widget's internal stack.
    for (QObject *o = parent(); o; o = o->parent()) {
        if (auto *pages = qobject_cast<TcxPageControl *>(o))
            return pages;
    }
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

void TcxTabSheet::Show()
{
    setVisible(true);
    if (TcxPageControl *pages = PageControl())
        pages->setActivePage(this);
}
