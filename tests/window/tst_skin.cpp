#include "MessageBoxWatcher.h"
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
    void errorBoxIsNotSkinned();
    void cleanupTestCase();

private:
    std::unique_ptr<TForm12> m_form;
};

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
    if (!m_form) {
        m_form = std::make_unique<TForm12>();
        QVERIFY(m_form->x->SkinActive());
        m_form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(m_form->SkinFrameActive());
        QVERIFY(m_form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(m_form->clientRect().size(), QSize(910, 665));
    }
    QTest::qWait(300);
    // What is on the screen, not what the widget believes it draws.
    const QImage screen = m_form->screen()->grabWindow(0).toImage();
    const QRect frame = m_form->frameGeometry();
    const QPoint at = frame.topLeft()
        + QPoint(where.x() < 0 ? frame.width() + where.x() : where.x(),
                 where.y() < 0 ? frame.height() + where.y() : where.y());
    const QColor colour = screen.pixelColor(at);
    QVERIFY2(isSkinBlue(colour), qPrintable(QStringLiteral("%1 at %2,%3 is %4")
                                                .arg(part).arg(at.x()).arg(at.y()).arg(colour.name())));
}

void TestSkin::captionButtonsAreAccessible()
{
    QVERIFY(m_form);
    auto *caption = m_form->findChild<QWidget *>(QStringLiteral("skinCaptionBar"));
    QVERIFY(caption);
    auto *maximize = caption->findChild<QToolButton *>(QStringLiteral("skinMaximize"));
    QCOMPARE(accessibleName(caption->findChild<QToolButton *>(QStringLiteral("skinMinimize"))),
             QStringLiteral("最小化"));
    QCOMPARE(accessibleName(maximize), QStringLiteral("最大化"));
    QCOMPARE(accessibleName(caption->findChild<QToolButton *>(QStringLiteral("skinClose"))),
             QStringLiteral("关闭"));

    maximize->click();
    QTRY_VERIFY(m_form->isMaximized());
    QTRY_COMPARE(accessibleName(maximize), QStringLiteral("还原"));
    // A maximised window has no border: the caption bar starts at the very top.
    QTRY_COMPARE(caption->geometry().topLeft(), QPoint(0, 0));
    maximize->click();
    QTRY_VERIFY(!m_form->isMaximized());
    QTRY_COMPARE(accessibleName(maximize), QStringLiteral("最大化"));
    QTRY_COMPARE(m_form->clientRect().size(), QSize(910, 665));
}

void TestSkin::errorBoxIsNotSkinned()
{
    MessageBoxWatcher watcher;
    qobject_cast<TApplication *>(qApp)->ShowException(Exception(QStringLiteral("failed")));
    QCOMPARE(watcher.seen.size(), 1);
    QVERIFY(watcher.seen.first().plain);
}

void TestSkin::cleanupTestCase()
{
    m_form.reset();
}

int main(int argc, char **argv)
{
    TApplication::prepareProcess();
    TApplication app(argc, argv);
    app.Initialize();
    TestSkin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skin.moc"
