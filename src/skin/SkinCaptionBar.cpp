#include "skin/SkinCaptionBar.h"

#include "system/WindowMoves.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

namespace {

enum class Glyph { Minimize, Maximize, Restore, Close };

// Caption button glyphs in the skin's button text colour, drawn so they stay crisp at any scale.
QIcon glyphIcon(Glyph glyph, const QWidget *button)
{
    const qreal scale = button->devicePixelRatioF();
    const int size = 10;
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, glyph == Glyph::Close);
    p.setPen(QPen(button->palette().color(QPalette::ButtonText), glyph == Glyph::Close ? 1.6 : 1.0));
    switch (glyph) {
    case Glyph::Minimize:
        p.fillRect(QRectF(1, 7, 8, 2), p.pen().color());
        break;
    case Glyph::Maximize:
        p.drawRect(QRectF(0.5, 0.5, 9, 9));
        p.drawLine(QPointF(0.5, 1.5), QPointF(9.5, 1.5));
        break;
    case Glyph::Restore:
        p.drawRect(QRectF(2.5, 0.5, 7, 6));
        p.drawRect(QRectF(0.5, 3.5, 7, 6));
        break;
    case Glyph::Close:
        p.drawLine(QPointF(1, 1), QPointF(9, 9));
        p.drawLine(QPointF(9, 1), QPointF(1, 9));
        break;
    }
    return QIcon(pixmap);
}

QToolButton *captionButton(QWidget *parent, const char *name, const QString &label, Glyph glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIcon(glyphIcon(glyph, button));
    button->setIconSize(QSize(10, 10));
    button->setAccessibleName(label);
    button->setToolTip(label);
    return button;
}

} // namespace

SkinCaptionBar::SkinCaptionBar(QWidget *window)
    : QWidget(window), m_window(window)
{
    setObjectName(QStringLiteral("skinCaptionBar"));
    setAttribute(Qt::WA_StyledBackground);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("skinCaptionIcon"));
    m_icon->setFixedSize(16, 16);
    m_icon->setAccessibleName(tr("程序图标"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("skinCaptionText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_minimize = captionButton(this, "skinMinimize", tr("最小化"), Glyph::Minimize);
    m_maximize = captionButton(this, "skinMaximize", tr("最大化"), Glyph::Maximize);
    m_close = captionButton(this, "skinClose", tr("关闭"), Glyph::Close);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 3, 0);
    row->setSpacing(2);
    row->addWidget(m_icon);
    row->addSpacing(4);
    row->addWidget(m_text, 1);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);

    connect(m_minimize, &QToolButton::clicked, m_window, &QWidget::showMinimized);
    connect(m_maximize, &QToolButton::clicked, this, &SkinCaptionBar::toggleMaximized);
    connect(m_close, &QToolButton::clicked, m_window, &QWidget::close);

    follow(QEvent::WindowTitleChange);
    follow(QEvent::WindowIconChange);
}

void SkinCaptionBar::follow(QEvent::Type change)
{
    switch (change) {
    case QEvent::WindowTitleChange:
        m_text->setText(m_window->windowTitle());
        break;
    case QEvent::WindowIconChange:
        m_icon->setPixmap(m_window->windowIcon().pixmap(16, 16));
        break;
    case QEvent::WindowStateChange: {
        const bool maximized = m_window->isMaximized();
        m_maximize->setIcon(glyphIcon(maximized ? Glyph::Restore : Glyph::Maximize, m_maximize));
        const QString label = maximized ? tr("还原") : tr("最大化");
        m_maximize->setAccessibleName(label);
        m_maximize->setToolTip(label);
        break;
    }
    default:
        break;
    }
}

void SkinCaptionBar::toggleMaximized()
{
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void SkinCaptionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressOffset = event->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
}

void SkinCaptionBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_window->isMaximized())
        return QWidget::mouseMoveEvent(event);
    const QPoint target = event->globalPosition().toPoint() - m_pressOffset;
    if (m_moving) {
        m_window->move(target);
        return;
    }
    // The move starts only once the pointer really travels, so that clicks and double-clicks
    // stay with the caption bar: a window manager that has taken the pointer would swallow
    // the second click.
    if (!m_pressed || (target - m_window->frameGeometry().topLeft()).manhattanLength() < moveThreshold)
        return;
    m_pressed = false;
    m_moving = !WindowMoves::byWindowSystem() || !m_window->windowHandle()->startSystemMove();
    if (m_moving)
        m_window->move(target);
}

void SkinCaptionBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_moving = false;
    QWidget::mouseReleaseEvent(event);
}

void SkinCaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximized();
}
