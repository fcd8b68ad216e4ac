#include "PageActions.h"
#include "TestMain.h"
#include "components/TBrowserWindow.h"
#include "components/TWebBrowser.h"
#include "components/TdxSkinController.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace PageActions;

// Windows on a desktop of two monitors side by side.
class TestMonitors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aPopupOpensOnTheMonitorOfItsOpener_data();
    void aPopupOpensOnTheMonitorOfItsOpener();
};

void TestMonitors::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    // Stands for the main window, so that the popups are freed when closed, with the skin the
    // main window gives every form.
    TForm *mainForm = nullptr;
    TApplication::current()->CreateForm(mainForm);
    auto *skin = new TdxSkinController(mainForm);
    skin->setSkinName(QStringLiteral("Office2007Blue"));
    skin->Loaded();
    QVERIFY(skin->SkinActive());
}

void TestMonitors::aPopupOpensOnTheMonitorOfItsOpener_data()
{
    QTest::addColumn<int>("monitor");
    QTest::addColumn<bool>("huge"); // 50000 by 50000; else 420 by 300
    QTest::newRow("left, huge") << 0 << true;
    QTest::newRow("right, huge") << 1 << true;
    QTest::newRow("left, normal") << 0 << false;
    QTest::newRow("right, normal") << 1 << false;
}

void TestMonitors::aPopupOpensOnTheMonitorOfItsOpener()
{
    QFETCH(int, monitor);
    QFETCH(bool, huge);
    QScreen *screen = QGuiApplication::screens().at(monitor);
    const QRect area = screen->availableGeometry();

    const auto opener = std::make_unique<TBrowserWindow>(TApplication::current()->webSession());
    opener->setPosition(TForm::poDesigned);
    opener->setGeometry(QRect(area.topLeft() + QPoint(40, 40), QSize(460, 360)));
    opener->Show();
    QVERIFY(QTest::qWaitForWindowExposed(opener.get()));
    QCOMPARE(opener->screen(), screen);
    QVERIFY(loadAndWait(opener->browser(), QUrl(QStringLiteral("http://www.zorvane.com/fixture/popups.html"))));

    QVERIFY(clickInPage(opener->browser(), QPoint(120, huge ? 300 : 180)));
    QPointer<TBrowserWindow> popup;
    // A case that fails leaves no window for the next to find.
    const auto closePopup = qScopeGuard([&popup] {
        if (popup)
            popup->close();
    });
    QTRY_VERIFY((popup = [&]() -> TBrowserWindow * {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<TBrowserWindow *>(w);
            if (window && window != opener.get() && window->isVisible())
                return window;
        }
        return nullptr;
    }()));
    QTRY_COMPARE(popup->Caption(), QStringLiteral("弹出窗口"));
    const auto geometry = [&] {
        const QRect g = popup->frameGeometry();
        return QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    };
    if (huge) {
        // As large as the monitor allows, and all of it on that monitor.
        QTRY_COMPARE(popup->frameGeometry().size(), area.size());
    } else {
        // The size asked for, centred on the opener's monitor.
        QTRY_COMPARE(popup->clientRect().size(), QSize(420, 300));
        const QPoint offCentre = popup->frameGeometry().center() - area.center();
        QTRY_VERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1, qPrintable(geometry()));
    }
    QTRY_VERIFY2(area.contains(popup->frameGeometry()), qPrintable(geometry()));
    popup->close();
    QTRY_VERIFY(popup.isNull());
}

TAVIMORA_TEST_MAIN(TestMonitors)

#include "tst_monitors.moc"
