#include "PageActions.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

bool PageActions::loadAndWait(QWebEngineView *view, const QUrl &url, bool expectOk)
{
    // This load's own end, told by its address: the load before it (a start page, say) may
    // still be on its way and end after this one has started (stopped by it), and the engine
    // does not always tell of this load's start while it counts the one before as loading.
    std::optional<bool> succeeded;
    const QMetaObject::Connection watch = QObject::connect(
        view->page(), &QWebEnginePage::loadingChanged, view, [&](const QWebEngineLoadingInfo &load) {
            if (!succeeded && load.url() == url && load.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                succeeded = load.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        });
    view->load(url);
    QElapsedTimer clock;
    clock.start();
    while (!succeeded && clock.elapsed() < 30000)
        QTest::qWait(10);
    QObject::disconnect(watch);
    return succeeded && *succeeded == expectOk;
}

bool PageActions::waitUntilPainted(QWebEngineView *view)
{
    const auto painted = std::make_shared<bool>(false);
    QElapsedTimer clock;
    clock.start();
    while (!*painted && clock.elapsed() < 30000) {
        view->page()->runJavaScript(
            QStringLiteral("!!document.documentElement"
                           " && document.documentElement.dataset.painted === 'yes'"),
            [painted](const QVariant &result) { *painted = *painted || result.toBool(); });
        QTest::qWait(20);
    }
    return *painted;
}

bool PageActions::clickInPage(QWebEngineView *view, const QPoint &at, Qt::MouseButton button)
{
    if (!waitUntilPainted(view))
        return false;
    QTest::mouseClick(view->focusProxy(), button, {}, at);
    return true;
}
