#include "TestMain.h"
#include "components/TCTrayIcon.h"
#include "components/TImageList.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

const QList<QColor> palette = {Qt::red, Qt::green, Qt::blue};
const QColor applicationColour(0x12, 0x34, 0x56);

QPixmap solid(const QColor &colour)
{
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}

QColor shown(const TCTrayIcon &tray)
{
    return tray.Icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void animation_data();
    void animation();
    void withNoImagesTheIconStaysStill();
};

void TestTrayIcon::initTestCase()
{
    QApplication::setWindowIcon(QIcon(solid(applicationColour)));
}

void TestTrayIcon::animation_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<QList<int>>("indexes"); // after each tick
    QTest::addColumn<QList<int>>("pictures"); // image shown after each tick; -1 the application icon
    QTest::newRow("empty list") << 0 << QList<int>{0, 0, 0} << QList<int>{-1, -1, -1};
    QTest::newRow("one image") << 1 << QList<int>{1, 0, 1} << QList<int>{0, 0, 0};
    // The index passes one beyond the last image, where the picture stays as it was.
    QTest::newRow("three images") << 3 << QList<int>{1, 2, 3, 0, 1} << QList<int>{1, 2, 2, 0, 1};
}

void TestTrayIcon::animation()
{
    QFETCH(int, images);
    QFETCH(QList<int>, indexes);
    QFETCH(QList<int>, pictures);

    QWidget owner;
    TImageList list;
    for (int i = 0; i < images; ++i)
        list.Add(solid(palette[i]));
    TCTrayIcon tray(&owner);
    tray.setIcons(&list);
    tray.setAnimate(true);
    tray.Loaded();
    QCOMPARE(tray.AnimateInterval(), 1000);
    QCOMPARE(shown(tray), images ? palette[0] : applicationColour);
    QVERIFY(tray.Hint().isEmpty());

    for (int tick = 0; tick < indexes.size(); ++tick) {
        tray.AnimateStep();
        QCOMPARE(tray.IconIndex(), indexes[tick]);
        const int picture = pictures[tick];
        QCOMPARE(shown(tray), picture < 0 ? applicationColour : palette[picture]);
    }
}

namespace {

// Counts the paints of the widgets that draw the icon in the notification area.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The main window's icon as the program sets it up: animated, with an empty image list. A user
// sees the application icon, and it neither changes nor flickers with the animation's second.
void TestTrayIcon::withNoImagesTheIconStaysStill()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no notification area on this desktop");
    const QSet<QWidget *> before(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend());
    QWidget owner;
    TImageList list;
    TCTrayIcon tray(&owner);
    tray.setIcons(&list);
    tray.setAnimate(true);
    tray.setVisible(true);
    tray.Loaded();
    QCOMPARE(shown(tray), applicationColour);
    const qint64 icon = tray.Icon().cacheKey();

    // The icon's own window in the notification area (Qt embeds a widget of its own there).
    QWidget *embedded = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w != &owner && w->isVisible())
                embedded = w;
        return embedded != nullptr;
    }());
    QVERIFY(QTest::qWaitForWindowExposed(embedded));
    // Embedding paints the icon a few times (the panel maps, sizes and exposes it), sooner or
    // later as the machine is busy: counting starts once a whole animation second has passed
    // without a paint. An icon that repaints every second never gets there.
    PaintCounter counter;
    embedded->installEventFilter(&counter);
    QElapsedTimer quiet;
    quiet.start();
    int seen = 0;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        if (counter.paints != seen) {
            seen = counter.paints;
            quiet.restart();
        }
        return quiet.elapsed() > 1500;
    }(), 30000);
    counter.paints = 0;
    // Three of the animation's seconds and a half.
    QTest::qWait(3500);
    QCOMPARE(counter.paints, 0);
    QCOMPARE(tray.Icon().cacheKey(), icon);
    QCOMPARE(shown(tray), applicationColour);
}

TAVIMORA_TEST_MAIN(TestTrayIcon)

#include "tst_trayicon.moc"
