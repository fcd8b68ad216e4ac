#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "Unit12.h"
#include "components/Exception.h"
#include "components/TApplication.h"
#include "components/TdxSkinController.h"

#include <QAccessible>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The skin's blues: pale, clearly blue, never grey.
bool isSkinBlue(const QColor &c)
{
    return c.hsvHue() >= 195 && c.hsvHue() <= 225 && c.hsvSaturationF() > 0.08 && c.valueF() > 0.6;
}

QString accessibleName(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT

private slots:
    void missingSkinFallsBackToTheStandardLook();
    void windowIsDrawnInTheSkin_data();
    void windowIsDrawnInTheSkin();
    void captionButtonsAreAccessible();
    void edgesAreSingleLines_data();
    void edgesAreSingleLines();
    void errorBoxIsNotSkinned();
};

namespace {

// The client area as designed, 910×665. At a fractional scale factor Qt may round the window's
// place and size on the screen to one logical pixel less.
bool isDesignedClientSize(const QWidget *form)
{
    const QSize designed(910, 665);
    const QSize client = form->contentsRect().size();
    const qreal scale = form->devicePixelRatioF();
    const int slack = scale == qRound(scale) ? 0 : 1;
    return qAbs(client.width() - designed.width()) <= slack && qAbs(client.height() - designed.height()) <= slack;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A main window of its own for each test, shown and in the skin.
std::unique_ptr<TForm12> shownMainWindow()
{
    auto form = std::make_unique<TForm12>();
    form->Show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

} // namespace

void TestSkin::missingSkinFallsBackToTheStandardLook()
{
    TdxSkinController skin;
    skin.setSkinName(QStringLiteral("NoSuchSkin"));
    QTest::ignoreMessage(QtWarningMsg, "Skin \"NoSuchSkin\" is not available; using the standard look.");
    skin.Loaded();
    QVERIFY(!skin.SkinActive());
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));

    TForm form;
    form.resize(300, 200);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.SkinFrameActive());
    QVERIFY(form.styleSheet().isEmpty());
    // The window manager draws the frame.
    QTRY_VERIFY(form.frameGeometry().size() != form.size());
    QCOMPARE(form.clientRect().size(), QSize(300, 200));
}

void TestSkin::windowIsDrawnInTheSkin_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QPoint>("where"); // in window coordinates; negative counts from the far side
    QTest::newRow("caption bar") << "caption bar" << QPoint(120, 8);
    QTest::newRow("border") << "border" << QPoint(2, 300);
    QTest::newRow("tab strip") << "tab strip" << QPoint(-40, 40);
    QTest::newRow("status strip") << "status strip" << QPoint(300, -10);
}

void TestSkin::windowIsDrawnInTheSkin()
{
    QFETCH(QString, part);
    QFETCH(QPoint, where);
    const auto form = shownMainWindow();
    QVERIFY(form);
    QVERIFY(form->x->SkinActive());
    QVERIFY(form->SkinFrameActive());
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY2(isDesignedClientSize(form.get()), qPrintable(sizeText(form->clientRect().size())));
    // No window manager's frame around the skin's own: the window manager reports no frame
    // extents, so the window's outer edge is the skin's.
    QTRY_COMPARE(form->frameGeometry(), form->geometry());
    const QRect frame = form->frameGeometry();
    const QPoint at = frame.topLeft()
        + QPoint(where.x() < 0 ? frame.width() + where.x() : where.x(),
                 where.y() < 0 ? frame.height() + where.y() : where.y());
    // What is on the screen is what the skin draws there, and it is blue: a window manager's
    // title bar in the same place (openbox's is blue too) differs from the skin's own pixels.
    const QPoint inside = at - form->geometry().topLeft();
    const QImage drawn = form->grab(QRect(inside, QSize(1, 1))).toImage();
    const QColor skin = drawn.pixelColor(0, 0);
    const auto screen = [&] {
        return form->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
    };
    QVERIFY2(isSkinBlue(skin), qPrintable(QStringLiteral("%1 is drawn %2").arg(part, skin.name())));
    QTRY_VERIFY2(near(screen(), skin), qPrintable(QStringLiteral("%1 at %2,%3 is %4 on the screen, drawn %5")
                                                     .arg(part).arg(at.x()).arg(at.y())
                                                     .arg(screen().name(), skin.name())));
}

void TestSkin::captionButtonsAreAccessible()
{
    const auto form = shownMainWindow();
    QVERIFY(form);
    auto *caption = form->findChild<QWidget *>(QStringLiteral("skinCaptionBar"));
    QVERIFY(caption);
    auto *maximize = caption->findChild<QToolButton *>(QStringLiteral("skinMaximize"));
    QCOMPARE(accessibleName(caption->findChild<QToolButton *>(QStringLiteral("skinMinimize"))),
             QStringLiteral("最小化"));
    QCOMPARE(accessibleName(maximize), QStringLiteral("最大化"));
    QCOMPARE(accessibleName(caption->findChild<QToolButton *>(QStringLiteral("skinClose"))),
             QStringLiteral("关闭"));

    maximize->click();
    QTRY_VERIFY(form->isMaximized());
    QTRY_COMPARE(accessibleName(maximize), QStringLiteral("还原"));
    // A maximised window has no border: the caption bar starts at the very top.
    QTRY_COMPARE(caption->geometry().topLeft(), QPoint(0, 0));
    maximize->click();
    QTRY_VERIFY(!form->isMaximized());
    QTRY_COMPARE(accessibleName(maximize), QStringLiteral("最大化"));
    QTRY_VERIFY2(isDesignedClientSize(form.get()), qPrintable(sizeText(form->clientRect().size())));
}

void TestSkin::edgesAreSingleLines_data()
{
    // Where one line is drawn, scanned in the screen's own pixels from outside in: a scale
    // factor that is not whole must not split it in two, nor lose it.
    QTest::addColumn<QString>("edge");
    QTest::newRow("window's top") << "top";
    QTest::newRow("window's left") << "left";
    QTest::newRow("window's right") << "right";
    QTest::newRow("window's bottom") << "bottom";
    QTest::newRow("status strip's top") << "status";
}

void TestSkin::edgesAreSingleLines()
{
    QFETCH(QString, edge);
    const auto form = shownMainWindow();
    QVERIFY(form);
    const qreal scale = form->devicePixelRatioF();
    const QRect frame = form->frameGeometry();
    const auto device = [scale](qreal logical) { return qRound(logical * scale); };
    // The window and 4 pixels of desktop around it.
    const QSize shotSize(device(frame.width() + 8), device(frame.height() + 8));

    // A scan line across the edge: device pixels from a start, stepping inwards, and what
    // counts as drawn line there (darker than the pale skin around it).
    QPoint from;
    QPoint step;
    int length = device(8);
    qreal darker = 0.86;
    const int middleX = device(4 + frame.width() * 0.4);
    const int middleY = device(4 + frame.height() * 0.5);
    if (edge == QLatin1String("top")) {
        from = {middleX, 0}, step = {0, 1};
    } else if (edge == QLatin1String("left")) {
        from = {0, middleY}, step = {1, 0};
    } else if (edge == QLatin1String("right")) {
        from = {shotSize.width() - 1, middleY}, step = {-1, 0};
    } else if (edge == QLatin1String("bottom")) {
        from = {middleX, shotSize.height() - 1}, step = {0, -1};
    } else {
        // From the page's white into the strip; the strip's top line is the pale skin's blue.
        const QPoint strip = form->dxStatusBar1->mapTo(form.get(), QPoint(0, 0)) + QPoint(4, 4);
        from = {middleX, device(strip.y() - 4)}, step = {0, 1};
        length = device(8);
        darker = 0.93;
    }
    QString seen;
    // What is on the screen, once it has been drawn.
    const auto lines = [&] {
        const QImage shot = form->screen()
                                ->grabWindow(0, frame.x() - 4, frame.y() - 4, frame.width() + 8, frame.height() + 8)
                                .toImage();
        seen.clear();
        int runs = 0;
        bool inLine = false;
        for (int i = 0; i < length; ++i) {
            const QColor colour = shot.pixelColor(from + step * i);
            // Outside the window (the black desktop) counts as nothing.
            const bool line = colour.valueF() > 0.2 && colour.valueF() < darker;
            runs += line && !inLine;
            inLine = line;
            seen += colour.name() + QLatin1Char(' ');
        }
        return runs;
    };
    QTRY_VERIFY2(lines() == 1, qPrintable(QStringLiteral("at scale %1: %2").arg(scale).arg(seen)));
}

void TestSkin::errorBoxIsNotSkinned()
{
    // Even while the skin is on the windows.
    const auto form = shownMainWindow();
    QVERIFY(form);
    MessageBoxWatcher watcher;
    TApplication::current()->ShowException(Exception(QStringLiteral("failed")));
    QCOMPARE(watcher.seen.size(), 1);
    QVERIFY(watcher.seen.first().plain);
}

TAVIMORA_TEST_MAIN(TestSkin)

#include "tst_skin.moc"
