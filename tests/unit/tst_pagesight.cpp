#include "browser/PageSight.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

// Whether a page can be seen, as the tabs, the window's state and moves between windows change
// it. Runs without a desktop: a window system that does not hide a minimised window (as
// Wayland's does not) is the case the window's state alone tells.
class TestPageSight : public QObject
{
    Q_OBJECT

private slots:
    void followsTabsAndTheWindowsState();
    void followsTheViewIntoAnotherWindow();
};

void TestPageSight::followsTabsAndTheWindowsState()
{
    QWidget window;
    auto *tabs = new QStackedWidget(&window);
    (new QVBoxLayout(&window))->addWidget(tabs);
    auto *first = new QWidget;
    auto *second = new QWidget;
    tabs->addWidget(first);
    tabs->addWidget(second);
    PageSight *sight = PageSight::of(first);
    QCOMPARE(PageSight::of(first), sight); // one watch per view
    QSignalSpy changes(sight, &PageSight::changed);
    QVERIFY(!sight->seen());

    window.show();
    QTRY_VERIFY(sight->seen());
    tabs->setCurrentWidget(second);
    QTRY_VERIFY(!sight->seen());
    tabs->setCurrentWidget(first);
    QTRY_VERIFY(sight->seen());

    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(!sight->seen());
    QVERIFY(first->isVisible()); // not hidden: only the window's state says it
    QVERIFY(!PageSight::inSight(first));
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    QTRY_VERIFY(sight->seen());

    window.close();
    QTRY_VERIFY(!sight->seen());
    // Each change told once.
    QCOMPARE(changes.size(), 6);
    for (int i = 0; i < changes.size(); ++i)
        QCOMPARE(changes.at(i).at(0).toBool(), i % 2 == 0);
}

void TestPageSight::followsTheViewIntoAnotherWindow()
{
    QWidget first;
    auto *view = new QWidget(&first);
    first.show();
    PageSight *sight = PageSight::of(view);
    QTRY_VERIFY(sight->seen());

    // Moved into a window of its own, as a page taken out of its tab.
    QWidget second;
    (new QVBoxLayout(&second))->addWidget(view);
    second.show();
    QTRY_VERIFY(sight->seen());
    QCOMPARE(PageSight::of(view), sight);

    QSignalSpy changes(sight, &PageSight::changed);
    first.setWindowState(first.windowState() | Qt::WindowMinimized);
    QTest::qWait(50);
    QVERIFY(changes.isEmpty()); // the old window says nothing of it any more
    second.setWindowState(second.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(!sight->seen());
    second.setWindowState(second.windowState() & ~Qt::WindowMinimized);
    QTRY_VERIFY(sight->seen());
}

QTEST_MAIN(TestPageSight)
#include "tst_pagesight.moc"
