#pragma once

#include "browser/PageOverlay.h"

class QWebEnginePage;

// A thin line along the top of a page while it loads, as long as the share of it loaded, gone
// once the page has loaded. It takes no clicks and covers nothing of the page's own.
class LoadingLine : public PageOverlay
{
    Q_OBJECT

public:
    LoadingLine(QWidget *view, QWebEnginePage *page);

    static constexpr int thickness = 3;

protected:
    QRect placeOver(const QRect &view) const override;

private:
    void progress(int percent);

    int m_percent = 0;
};
