#pragma once

#include "browser/PageOverlay.h"

class QLabel;
class QLineEdit;
class QWebEngineView;

// Finds text in a page: a small bar over the page's top-right corner. Enter finds the next
// match, Shift+Enter the previous one, Esc closes the bar.
class FindBar : public PageOverlay
{
    Q_OBJECT

public:
    explicit FindBar(QWebEngineView *view);

    // Shows the bar with its text selected, ready for typing.
    void open();
    // Hides the bar, clears the highlighted matches and gives the keys back to the page.
    void dismiss();

protected:
    QRect placeOver(const QRect &view) const override;

private:
    void find(bool backward);

    QWebEngineView *m_view;
    QLineEdit *m_text;
    QLabel *m_count;
};
