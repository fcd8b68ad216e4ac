#pragma once

#include <QTabWidget>

class TcxTabSheet;

// A tab strip over a stack of sheets (TcxTabSheet), with a fixed tab height. A sheet brought
// forward comes to the front, a marked sheet's tab calls for attention, a sheet's hint is its
// tab's tooltip, and a tab's right-click menu holds its sheet's actions (what the sheet's content
// ties to the sheet: a browser does all of these for its page). Every sheet has the size of the page
// area, in front or not, shown or not yet, so that what it holds (a page) is laid out at the size
// it will be seen at.
class TcxPageControl : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(int TabHeight READ TabHeight WRITE setTabHeight)
    Q_PROPERTY(int FontSize READ FontSize WRITE setFontSize)

public:
    explicit TcxPageControl(QWidget *parent = nullptr);

    // Height of every tab in pixels; 0 keeps the style's own height.
    int TabHeight() const;
    void setTabHeight(int pixels);

    // Point size of the tab texts (and of the sheets, which inherit the font).
    int FontSize() const { return font().pointSize(); }
    void setFontSize(int points);

    TcxTabSheet *ActivePage() const;
    void setActivePage(TcxTabSheet *sheet);

protected:
    void tabInserted(int index) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The right-click menu of a tab: its sheet's actions.
    void tabMenu(const QPoint &at);
    // Gives every sheet the page area's geometry; Qt's own tab widget lays out only the sheet in
    // front, and only once it is shown.
    void placeSheets();
};
