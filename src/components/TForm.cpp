#include "components/TForm.h"

#include "components/TdxSkinController.h"
#include "skin/SkinFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TForm::TForm(QWidget *parent)
    : QWidget(parent)
{
}

void TForm::Show()
{
    setVisible(true);
    raise();
    activateWindow();
}

QRect TForm::desktopRect()
{
    QRect desktop;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        desktop = desktop.united(screen->geometry());
    return desktop;
}

QPoint TForm::desktopCentred(const QRect &desktop, const QSize &window)
{
    int left = desktop.left() + desktop.width() / 2 - window.width() / 2;
    int top = desktop.top() + desktop.height() / 2 - window.height() / 2;
    if (left < desktop.left())
        left = desktop.left();
    if (top < desktop.top())
        top = desktop.top();
    return {left, top};
}

void TForm::setVisible(bool visible)
{
    if (visible && !m_shownOnce && isWindow()) {
        // Placed with the skin's frame.
        ensurePolished();
        m_shownOnce = true;
        if (m_position == poDesigned)
            m_frameCounted = true;
        else
            placeByPosition();
    }
    QWidget::setVisible(visible);
}

bool TForm::event(QEvent *event)
{
    if (event->type() == QEvent::Polish && isWindow())
        applySkin();
    return QWidget::event(event);
}

void TForm::applySkin()
{
    const TdxSkinController *skin = TdxSkinController::active();
    if (m_skinFrame || !skin || !skin->SkinActive())
        return;
    setPalette(skin->palette());
    setStyleSheet(skin->styleSheet());
    m_skinFrame = new SkinFrame(this);
}

void TForm::placeByPosition()
{
    if (m_position == poDesigned)
        return;
    const QRect area = m_position == poScreenCenter ? screen()->availableGeometry() : desktopRect();
    // For a top-level widget, move() places the outer frame's corner.
    move(desktopCentred(area, frameGeometry().size()));
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (!m_frameCounted && m_shownOnce && frameGeometry().size() != size()) {
        m_frameCounted = true;
        if (!isMaximized() && !isFullScreen())
            placeByPosition();
    }
}

void TForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
