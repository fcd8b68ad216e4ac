#include "components/TBrowserWindow.h"

#include "components/TWebBrowser.h"

#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>

TBrowserWindow::TBrowserWindow(WebSession *session, QWidget *parent)
    : TForm(parent), m_browser(new TWebBrowser(session, this))
{
    setObjectName(QStringLiteral("browserWindow"));
    setFreeOnClose(true);
    setPosition(poScreenCenter);
    resize(910, 665);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_browser);

    QWebEnginePage *page = m_browser->page();
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        setCaption(title.isEmpty() ? m_browser->url().toDisplayString() : title);
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (m_browser->title().isEmpty())
            setCaption(url.toDisplayString());
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(page, &QWebEnginePage::geometryChangeRequested, this, &TBrowserWindow::geometryRequested);
}

void TBrowserWindow::geometryRequested(const QRect &geometry)
{
    fitPageSize(geometry.size());
}

void TBrowserWindow::fitPageSize(const QSize &size)
{
    // The skin's frame is known once the form is polished.
    ensurePolished();
    m_requested = size;
    fitRequestedSize();
}

void TBrowserWindow::moveEvent(QMoveEvent *event)
{
    TForm::moveEvent(event);
    // The window manager's frame is known only once it has framed the window.
    if (m_requested.isValid() && frameGeometry().size() - size() != m_fittedOutside)
        fitRequestedSize();
}

void TBrowserWindow::fitRequestedSize()
{
    // The page asks for the size of its view; the form's own frame (a skin's) and the window
    // manager's go around it, and all of it stays on the monitor.
    const QSize available = screen()->availableGeometry().size();
    const QMargins frame = contentsMargins();
    m_fittedOutside = frameGeometry().size() - size();
    const QSize client = m_requested.expandedTo(QSize(200, 150)).boundedTo(available.shrunkBy(frame) - m_fittedOutside);
    resize(client.grownBy(frame));
    placeByPosition();
}
