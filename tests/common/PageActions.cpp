#include "PageActions.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

bool PageActions::loadAndWait(QWebEngineView *view, const QUrl &url, bool expectOk)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->load(url);
    return finished.wait(30000) && finished.last().first().toBool() == expectOk;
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
