#pragma once

#include <QUrl>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineView>

#include <memory>

class FindBar;
class FullScreenWindow;
class HangWatch;
class PagePrinter;
class TcxTabSheet;
class QWebEngineNewWindowRequest;
class WebSession;

// An embedded web browser. Navigate() only starts a load; what happens inside the page is the
// engine's, with what a user expects of a browser around it: new windows, downloads, full
// screen, the usual keys and context menu, finding text, and recovery when the page's process
// dies. Every browser of a session shares its profile.
class TWebBrowser : public QWebEngineView
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE setAlign)

public:
    enum TAlign {
        alNone,   // keeps its own geometry
        alClient, // fills its parent and follows it when the parent is resized
    };
    Q_ENUM(TAlign)

    // A browser made by a form's designer gets its session from the form (setSession) before
    // it shows a page; one made in code is handed it at once.
    explicit TWebBrowser(QWidget *parent = nullptr);
    TWebBrowser(WebSession *session, QWidget *parent);
    ~TWebBrowser() override;

    // Hands the browser what every browser shares: its page is made on the session's profile,
    // and the windows it opens are the session's. Handed once; later calls change nothing.
    void setSession(WebSession *session);

    TAlign Align() const { return m_align; }
    void setAlign(TAlign align);

    // Makes the browser visible and asks its container to show it (showRequested): on a page
    // control, its sheet comes to the front.
    void Show();

    // Starts loading an absolute http or https address and returns at once. Throws Exception
    // when the control refuses the address.
    void Navigate(const QString &address);

    void zoomIn();
    void zoomOut();
    void resetZoom();

    void openFindBar();
    FindBar *findBar() const { return m_findBar; }

    // Qt's print dialog over the page, then the page printed where the user chose.
    void printPage();

    // Reloads the page; one that stopped answering is ended first, as it would not hear it.
    void reloadPage();

    // The page's sound, silenced until the program ends or unmuted again.
    bool isMuted() const;
    void setMuted(bool muted);

    // What the page is doing that its tab tells: "网页无响应", "正在播放声音", "已静音" (one
    // per line), or nothing.
    QString stateText() const;

signals:
    void showRequested();
    // The page said something while out of sight (a dialog or a question), which waits over it
    // for the user; false once the user has seen it all.
    void messagesWaitingChanged(bool waiting);
    // stateText() changed.
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void addKeys();
    // The sheet the browser is placed on (a form's browsers are made on their sheets): it brings
    // the sheet forward, marks and describes its tab, and gives the tab's menu its sound action.
    void tieToSheet(TcxTabSheet *sheet);
    bool pageKeyOrWheel(QEvent *event);
    void openWindow(QWebEngineNewWindowRequest &request);
    void fullScreenRequested(QWebEngineFullScreenRequest request);
    void leaveFullScreen();

    WebSession *m_session = nullptr;
    TAlign m_align = alNone;
    // Keeps the browser on the whole of its parent while aligned to it.
    QObject *m_fillParent = nullptr;
    FindBar *m_findBar = nullptr;
    PagePrinter *m_printer;
    HangWatch *m_hangWatch = nullptr;
    // Destroyed without handing the page back when the browser itself goes.
    std::unique_ptr<FullScreenWindow> m_fullScreen;
};
