#include "components/TWebBrowser.h"

#include "components/Exception.h"
#include "components/TApplication.h"
#include "components/TcxTabSheet.h"
#include "components/web/FindBar.h"
#include "components/web/FullScreenWindow.h"
#include "components/web/PageNotice.h"
#include "components/web/TBrowserWindow.h"
#include "components/web/TWebPage.h"
#include "components/web/WebProfile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

TWebBrowser::NavigationCheck &navigationCheck()
{
    static TWebBrowser::NavigationCheck check;
    return check;
}

constexpr std::array<qreal, 17> zoomSteps = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                             1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};

// Seconds before the first, second and any later reload of a page whose process died.
constexpr std::array<int, 3> crashReloadDelays = {1, 5, 30};
// This many deaths within a minute and the page waits for the user.
constexpr int crashesBeforeGivingUp = 3;
constexpr qint64 crashWindowMs = 60 * 1000;

// How long a page stays out of view before it is frozen.
constexpr int freezeDelayMs = 5000;

} // namespace

void TWebBrowser::setNavigationCheck(NavigationCheck check)
{
    navigationCheck() = std::move(check);
}

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWebEngineView(parent)
{
    auto *app = qobject_cast<TApplication *>(qApp);
    Q_ASSERT_X(app, "TWebBrowser", "browsers need the TApplication's profile");
    auto *page = new TWebPage(app->webProfile()->profile(), this);
    setPage(page);
    connect(page, &QWebEnginePage::fullScreenRequested, this, &TWebBrowser::fullScreenRequested);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                renderProcessTerminated(status);
            });
    connect(page, &QWebEnginePage::loadFinished, this, &TWebBrowser::loadFinished);
    m_freeze.setSingleShot(true);
    m_freeze.setInterval(freezeDelayMs);
    connect(&m_freeze, &QTimer::timeout, this, [this] {
        if (QWebEngineView::page()->recommendedState() != QWebEnginePage::LifecycleState::Active)
            QWebEngineView::page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    });
    connect(page, &QWebEnginePage::recommendedStateChanged, this, &TWebBrowser::followLifecycle);
    m_clock.start();
    addKeys();
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::addKeys()
{
    const auto add = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add({Qt::Key_F5, Qt::CTRL | Qt::Key_R}, [this] { triggerPageAction(QWebEnginePage::Reload); });
    add({Qt::ALT | Qt::Key_Left}, [this] { triggerPageAction(QWebEnginePage::Back); });
    add({Qt::ALT | Qt::Key_Right}, [this] { triggerPageAction(QWebEnginePage::Forward); });
    add({Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}, &TWebBrowser::zoomIn);
    add({Qt::CTRL | Qt::Key_Minus}, &TWebBrowser::zoomOut);
    add({Qt::CTRL | Qt::Key_0}, &TWebBrowser::resetZoom);
    add({QKeySequence::Find}, &TWebBrowser::openFindBar);
}

void TWebBrowser::zoomIn()
{
    const auto next = std::upper_bound(zoomSteps.begin(), zoomSteps.end(), zoomFactor() + 0.001);
    if (next != zoomSteps.end())
        setZoomFactor(*next);
}

void TWebBrowser::zoomOut()
{
    const auto next = std::lower_bound(zoomSteps.begin(), zoomSteps.end(), zoomFactor() - 0.001);
    if (next != zoomSteps.begin())
        setZoomFactor(*(next - 1));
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

void TWebBrowser::childEvent(QChildEvent *event)
{
    QWebEngineView::childEvent(event);
    // The engine draws into a child widget that takes the keys and the wheel.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool TWebBrowser::pageKeyOrWheel(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Esc stops a load; otherwise it is the page's (games use it).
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
    else if (watched != parentWidget() && pageKeyOrWheel(event))
        return true;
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

QWebEngineView *TWebBrowser::createWindow(QWebEnginePage::WebWindowType)
{
    // Every kind of new window (window.open, a link to a new tab or window, "open link in new
    // window") becomes a window of the program on the same profile, so a login carries over.
    auto *app = qobject_cast<TApplication *>(qApp);
    TBrowserWindow *window = nullptr;
    app->CreateForm(window);
    window->Show();
    return window->browser();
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

void TWebBrowser::renderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    leaveFullScreen();
    const qint64 now = m_clock.elapsed();
    m_crashes.append(now);
    const auto recent = std::count_if(m_crashes.begin(), m_crashes.end(),
                                      [now](qint64 t) { return now - t < crashWindowMs; });
    if (!m_notice) {
        m_notice = new PageNotice(this);
        connect(m_notice, &PageNotice::reloadClicked, this, [this] {
            m_crashes.clear();
            reloadAfterCrash();
        });
    }
    if (recent >= crashesBeforeGivingUp) {
        m_notice->showReloadButton();
        return;
    }
    const int delay = crashReloadDelays[std::min<qsizetype>(m_crashes.size(), crashReloadDelays.size()) - 1];
    m_notice->showReloading(delay);
    // Never reload from inside the engine's own signal.
    QTimer::singleShot(delay * 1000, this, &TWebBrowser::reloadAfterCrash);
}

void TWebBrowser::followLifecycle(QWebEnginePage::LifecycleState recommended)
{
    // The engine recommends Frozen for a loaded page out of view that plays no sound, and Active
    // again the moment it is shown. A discarded page would have to load again, losing its state,
    // so freezing is as far as it goes.
    if (recommended == QWebEnginePage::LifecycleState::Active) {
        m_freeze.stop();
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    } else if (page()->lifecycleState() == QWebEnginePage::LifecycleState::Active && !m_freeze.isActive()) {
        m_freeze.start();
    }
}

void TWebBrowser::reloadAfterCrash()
{
    m_repaintAfterLoad = true;
    m_notice->hide();
    triggerPageAction(QWebEnginePage::Reload);
}

void TWebBrowser::loadFinished(bool)
{
    if (!m_repaintAfterLoad)
        return;
    m_repaintAfterLoad = false;
    // After a crash the engine may not paint the reloaded page until asked to.
    update();
    if (QWidget *surface = focusProxy())
        surface->update();
}
