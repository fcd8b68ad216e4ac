#include "browser/LoadingLine.h"

#include <QWebEnginePage>

LoadingLine::LoadingLine(QWidget *view, QWebEnginePage *page)
    : PageOverlay(view)
{
    setObjectName(QStringLiteral("loadingLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The selection colour of the look in use: the skin's blue.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    connect(page, &QWebEnginePage::loadStarted, this, [this] { progress(0); });
    connect(page, &QWebEnginePage::loadProgress, this, &LoadingLine::progress);
    connect(page, &QWebEnginePage::loadFinished, this, &QWidget::hide);
}

void LoadingLine::progress(int percent)
{
    m_percent = percent;
    if (percent >= 100)
        hide();
    else
        showOver();
}

QRect LoadingLine::placeOver(const QRect &view) const
{
    // A sliver from the start, so that a load that has not begun to arrive shows too.
    const int width = std::max(view.width() * m_percent / 100, view.width() / 20);
    return {view.left(), view.top(), width, thickness};
}
