#pragma once

#include <QEvent>
#include <QWidget>

class QLabel;
class QToolButton;

// The caption bar of a skin-drawn frame: the window's icon, its caption and the minimise,
// maximise/restore and close buttons. Dragging it moves the window; a double-click maximises
// or restores it.
class SkinCaptionBar : public QWidget
{
    Q_OBJECT

public:
    explicit SkinCaptionBar(QWidget *window);

    // Follows the window's caption, icon and state.
    void follow(QEvent::Type change);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void toggleMaximized();

    QWidget *m_window;
    QLabel *m_icon;
    QLabel *m_text;
    QToolButton *m_minimize;
    QToolButton *m_maximize;
    QToolButton *m_close;
    static constexpr int moveThreshold = 3;

    // A press that may become a move; m_moving while the window is moved by hand because the
    // window system cannot move it.
    bool m_pressed = false;
    bool m_moving = false;
    QPoint m_pressOffset;
};
