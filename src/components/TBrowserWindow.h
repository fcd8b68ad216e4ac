#pragma once

#include "components/TForm.h"

class TWebBrowser;
class WebSession;

// A window a page opened (window.open, a link to a new window): one browser filling a form
// like the main window, captioned with the page's title, the size the page asks for as far as
// its monitor allows, centred there. It closes when the page asks to and is freed when closed.
class TBrowserWindow : public TForm
{
    Q_OBJECT

public:
    explicit TBrowserWindow(WebSession *session, QWidget *parent = nullptr);

    TWebBrowser *browser() const { return m_browser; }
    // Sizes the window for the page's view to be this size.
    void fitPageSize(const QSize &size);

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    void geometryRequested(const QRect &geometry);
    void fitRequestedSize();

    TWebBrowser *m_browser;
    // The page's size for its view, and the frame outside the form when it was last fitted.
    QSize m_requested;
    QSize m_fittedOutside;
};
