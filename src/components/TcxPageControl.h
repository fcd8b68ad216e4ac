#pragma once

#include <QTabWidget>

class TcxTabSheet;

// A tab strip over a stack of sheets (TcxTabSheet), with a fixed tab height. It drives its
// sheets: a browser on a sheet asks to be shown or says that messages wait on it, and the page
// control brings that sheet to the front or marks its tab; a tab tells what its page is doing, and
// its right-click menu mutes the page. Every sheet has the size of the page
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
    // The right-click menu of a tab: its page's sound muted or not.
    void tabMenu(const QPoint &at);
    // Gives every sheet the page area's geometry; Qt's own tab widget lays out only the sheet in
    // front, and only once it is shown.
    void placeSheets();
};
