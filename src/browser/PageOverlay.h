#pragma once

#include <QFrame>

// A widget laid over a page's view (a notice, the find bar), kept over the part of the view it
// chooses as the view moves and resizes. It is the view's sibling, not its child: the view's
// accessible interface shows only the page, so a child of the view would be out of reach of
// screen readers.
class PageOverlay : public QFrame
{
    Q_OBJECT

public:
    explicit PageOverlay(QWidget *view);

    // Shows the overlay in its place, above the view.
    void showOver();

protected:
    // Where over the view the overlay goes, given the view's geometry in the parent's coordinates.
    virtual QRect placeOver(const QRect &view) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_view;
};
