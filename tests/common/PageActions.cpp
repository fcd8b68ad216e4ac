#include "PageActions.h"

#include <QDebug>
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
    QStringList seen; // every load the engine told of, for a failure to show
    const QMetaObject::Connection watch = QObject::connect(
        view->page(), &QWebEnginePage::loadingChanged, view, [&](const QWebEngineLoadingInfo &load) {
            seen << QStringLiteral("%1 %2 (%3 %4)")
                        .arg(int(load.status()))
                        .arg(load.url().toString())
                        .arg(int(load.errorDomain()))
                        .arg(load.errorCode());
            if (!succeeded && load.url() == url && load.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                succeeded = load.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        });
    view->load(url);
    QElapsedTimer clock;
    clock.start();
    while (!succeeded && clock.elapsed() < 30000)
        QTest::qWait(10);
    QObject::disconnect(watch);
    if (succeeded && *succeeded == expectOk)
        return true;
    qWarning().noquote() << "load of" << url.toString()
                         << (succeeded ? (*succeeded ? "succeeded" : "failed") : "did not end in 30 s")
                         << "; the view is at" << view->url().toString()
                         << "; loads told (status, address, error):" << seen.join(QStringLiteral("; "));
    return false;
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
