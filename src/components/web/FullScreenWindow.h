#pragma once

#include <QWidget>

class QWebEngineView;

// Shows a page on the whole screen while it asks to be full screen, then hands it back to its
// own view, whose window and layout were never touched. Esc leaves full screen.
class FullScreenWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FullScreenWindow(QWebEngineView *owner);
    ~FullScreenWindow() override;

private:
    QWebEngineView *m_owner;
    QWebEngineView *m_view;
};
