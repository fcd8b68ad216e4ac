#include "components/TWebBrowser.h"

#include "browser/CrashRecovery.h"
#include "browser/FindBar.h"
#include "browser/FullScreenWindow.h"
#include "browser/HangWatch.h"
#include "browser/LoadingLine.h"
#include "browser/NetworkRetry.h"
#include "browser/PageMessages.h"
#include "browser/PagePrinter.h"
#include "browser/TWebPage.h"
#include "browser/ZoomSteps.h"
#include "components/Exception.h"
#include "components/HiddenGeometry.h"
#include "components/NavigationCheck.h"
#include "components/TApplication.h"
#include "components/TBrowserWindow.h"
#include "components/TcxTabSheet.h"
#include "components/WebSession.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWebEngineNewWindowRequest>
#include <QWheelEvent>

namespace {

// Keeps a widget on the whole of its parent as the parent is resized.
class FillParent : public QObject
{
public:
    explicit FillParent(QWidget *child)
        : QObject(child), m_child(child)
    {
        child->parentWidget()->installEventFilter(this);
        fill();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_child->parentWidget())
            fill();
        return false;
    }

private:
    void fill() { m_child->setGeometry(m_child->parentWidget()->rect()); }

    QWidget *m_child;
};

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWebEngineView(parent), m_printer(new PagePrinter(this))
{
    addKeys();
    if (auto *sheet = qobject_cast<TcxTabSheet *>(parent))
        tieToSheet(sheet);
}

void TWebBrowser::tieToSheet(TcxTabSheet *sheet)
{
    connect(this, &TWebBrowser::showRequested, sheet, &TcxTabSheet::Show);
    connect(this, &TWebBrowser::messagesWaitingChanged, sheet, &TcxTabSheet::setHighlighted);
    connect(this, &TWebBrowser::stateChanged, sheet, [this, sheet] { sheet->setHint(stateText()); });
    auto *sound = new QAction(tr("静音此标签页"), this);
    sound->setObjectName(QStringLiteral("muteTab"));
    connect(sound, &QAction::triggered, this, [this] { setMuted(!isMuted()); });
    // Muting is one of the states the tab tells, so the action follows it.
    connect(this, &TWebBrowser::stateChanged, sound,
            [this, sound] { sound->setText(isMuted() ? tr("取消静音") : tr("静音此标签页")); });
    sheet->addAction(sound);
}

TWebBrowser::TWebBrowser(WebSession *session, QWidget *parent)
    : TWebBrowser(parent)
{
    setSession(session);
}

void TWebBrowser::setSession(WebSession *session)
{
    if (m_session || !session)
        return;
    m_session = session;
    auto *page = new TWebPage(session->profile(), this);
    setPage(page);
    connect(page, &QWebEnginePage::fullScreenRequested, this, &TWebBrowser::fullScreenRequested);
    connect(page, &QWebEnginePage::newWindowRequested, this, &TWebBrowser::openWindow);
    connect(page, &TWebPage::printWanted, this, &TWebBrowser::printPage);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    leaveFullScreen();
            });
    // The page before this one was freed as this one loaded.
    connect(page, &QWebEnginePage::loadFinished, session, &WebSession::releaseMemorySoon);
    new CrashRecovery(this, page, session->pageProcesses());
    new NetworkRetry(this, page);
    new LoadingLine(this, page);
    m_hangWatch = new HangWatch(this, page, session->pageProcesses());
    connect(m_hangWatch, &HangWatch::hungChanged, this, &TWebBrowser::stateChanged);
    connect(page, &QWebEnginePage::recentlyAudibleChanged, this, &TWebBrowser::stateChanged);
    connect(page, &QWebEnginePage::audioMutedChanged, this, &TWebBrowser::stateChanged);
    // What the page said while out of sight waits over it, and the browser's container says so.
    auto *messages = new PageMessages(this);
    connect(page, &TWebPage::saidWhileAway, messages, &PageMessages::add);
    connect(messages, &PageMessages::blockRequested, page, &TWebPage::blockDialogs);
    connect(messages, &PageMessages::waitingChanged, this, &TWebBrowser::messagesWaitingChanged);
}

TWebBrowser::~TWebBrowser()
{
    // A page that is printing goes only when it is done, before the session's profile.
    if (m_printer->busy() && m_session)
        m_printer->handOverPage(m_session);
}

void TWebBrowser::setAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    delete m_fillParent;
    m_fillParent = nullptr;
    if (m_align == alClient && parentWidget())
        m_fillParent = new FillParent(this);
}

void TWebBrowser::Show()
{
    setVisible(true);
    emit showRequested();
}

void TWebBrowser::Navigate(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw Exception(tr("无法打开“%1”：只能打开完整的 http 或 https 网址").arg(address));
    }
    if (!m_session)
        throw Exception(tr("无法打开“%1”：浏览器还没有接到它的会话").arg(address));
    NavigationCheck::run(url);
    // The page's first script must see the size it will be shown at, in a tab out of view or in
    // a window not shown yet alike: the browser takes that size before the load starts, and the
    // engine's widget made by the load takes it before the page's process asks for it.
    if (!isVisible())
        HiddenGeometry::settle(window());
    load(url);
    if (!isVisible())
        HiddenGeometry::settle(this);
}

void TWebBrowser::addKeys()
{
    const auto add = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add({Qt::Key_F5, Qt::CTRL | Qt::Key_R}, &TWebBrowser::reloadPage);
    add({Qt::ALT | Qt::Key_Left}, [this] { triggerPageAction(QWebEnginePage::Back); });
    add({Qt::ALT | Qt::Key_Right}, [this] { triggerPageAction(QWebEnginePage::Forward); });
    add({Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}, &TWebBrowser::zoomIn);
    add({Qt::CTRL | Qt::Key_Minus}, &TWebBrowser::zoomOut);
    add({Qt::CTRL | Qt::Key_0}, &TWebBrowser::resetZoom);
    add({QKeySequence::Find}, &TWebBrowser::openFindBar);
    add({QKeySequence::Print}, &TWebBrowser::printPage);
}

void TWebBrowser::zoomIn()
{
    setZoomFactor(ZoomSteps::nextUp(zoomFactor()));
}

void TWebBrowser::zoomOut()
{
    setZoomFactor(ZoomSteps::nextDown(zoomFactor()));
}

void TWebBrowser::resetZoom()
{
    setZoomFactor(1.0);
}

void TWebBrowser::openFindBar()
{
    if (!m_findBar)
        m_findBar = new FindBar(this);
    m_findBar->open();
}

void TWebBrowser::printPage()
{
    m_printer->print();
}

void TWebBrowser::reloadPage()
{
    if (m_hangWatch && m_hangWatch->hung())
        m_hangWatch->endPage();
    else
        triggerPageAction(QWebEnginePage::Reload);
}

bool TWebBrowser::isMuted() const
{
    return page()->isAudioMuted();
}

void TWebBrowser::setMuted(bool muted)
{
    page()->setAudioMuted(muted);
}

QString TWebBrowser::stateText() const
{
    QStringList state;
    if (m_hangWatch && m_hangWatch->hung())
        state << tr("网页无响应");
    if (page()->isAudioMuted())
        state << tr("已静音");
    else if (page()->recentlyAudible())
        state << tr("正在播放声音");
    return state.join(QLatin1Char('\n'));
}

void TWebBrowser::childEvent(QChildEvent *event)
{
    QWebEngineView::childEvent(event);
    // The engine draws into a child widget that takes the keys and the wheel. It makes a new one
    // for a page of another site: out of view, that one gets its size from here.
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
        QMetaObject::invokeMethod(this, [this] {
            if (!isVisible())
                HiddenGeometry::settle(this);
        }, Qt::QueuedConnection);
    }
}

bool TWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (pageKeyOrWheel(event))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

bool TWebBrowser::pageKeyOrWheel(QEvent *event)
{
    // The two keys a shortcut cannot express: the page keeps Esc (games use it) unless it is
    // loading, and a wheel only zooms with Ctrl held.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
            && page()->isLoading()) {
            triggerPageAction(QWebEnginePage::Stop);
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() == Qt::ControlModifier && wheel->angleDelta().y() != 0) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else
                zoomOut();
            return true;
        }
    }
    return false;
}

void TWebBrowser::openWindow(QWebEngineNewWindowRequest &request)
{
    // Every kind of new window (window.open, a link to a new tab or window, "open link in new
    // window") becomes a window of the program on the same profile, so a login carries over.
    if (!m_session)
        return;
    auto window = std::make_unique<TBrowserWindow>(m_session);
    // On the monitor of the window that opened it.
    window->setScreen(screen());
    // At the size the page asked for before its page is handed over: the page's first script
    // sees the size it is shown at, not one the window takes a moment later.
    if (!request.requestedGeometry().isEmpty())
        window->fitPageSize(request.requestedGeometry().size());
    HiddenGeometry::settle(window.get());
    window->Show();
    TWebBrowser *browser = window->browser();
    TApplication::current()->adoptForm(std::move(window));
    request.openIn(browser->page());
}

void TWebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // A shell for a web site offers no developer tools.
    menu->removeAction(pageAction(QWebEnginePage::InspectElement));
    menu->removeAction(pageAction(QWebEnginePage::ViewSource));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TWebBrowser::fullScreenRequested(QWebEngineFullScreenRequest request)
{
    // Every request is answered: a page waits for the answer.
    if (request.toggleOn() == bool(m_fullScreen)) {
        request.reject();
        return;
    }
    request.accept();
    if (request.toggleOn())
        m_fullScreen = std::make_unique<FullScreenWindow>(this);
    else
        leaveFullScreen();
}

void TWebBrowser::leaveFullScreen()
{
    if (!m_fullScreen)
        return;
    m_fullScreen->returnPage();
    m_fullScreen.reset();
}
