#include "components/TWebBrowser.h"

#include "components/Exception.h"
#include "components/TcxTabSheet.h"

#include <QEvent>

namespace {

TWebBrowser::NavigationCheck &navigationCheck()
{
    static TWebBrowser::NavigationCheck check;
    return check;
}

} // namespace

void TWebBrowser::setNavigationCheck(NavigationCheck check)
{
    navigationCheck() = std::move(check);
}

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWebEngineView(parent)
{
}

void TWebBrowser::setAlign(TAlign align)
{
    if (align == m_align)
        return;
    if (QWidget *p = parentWidget()) {
        if (align == alClient)
            p->installEventFilter(this);
        else
            p->removeEventFilter(this);
    }
    m_align = align;
    if (m_align == alClient)
        fillParent();
}

void TWebBrowser::fillParent()
{
    if (QWidget *p = parentWidget())
        setGeometry(p->rect());
}

bool TWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (m_align == alClient && watched == parentWidget() && event->type() == QEvent::Resize)
        fillParent();
    return QWebEngineView::eventFilter(watched, event);
}

void TWebBrowser::Show()
{
    setVisible(true);
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (auto *sheet = qobject_cast<TcxTabSheet *>(p))
            sheet->Show();
    }
}

void TWebBrowser::Navigate(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw Exception(tr("无法打开“%1”：只能打开完整的 http 或 https 网址").arg(address));
    }
    if (navigationCheck())
        navigationCheck()(url);
    load(url);
}
