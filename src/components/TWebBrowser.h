#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>

// An embedded web browser. Navigate() only starts a load; what happens inside the page is the
// engine's affair.
class TWebBrowser : public QWebEngineView
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE setAlign)

public:
    enum TAlign {
        alNone,   // keeps its own geometry
        alClient, // fills its parent and follows it when the parent is resized
    };
    Q_ENUM(TAlign)

    // Decides whether the control accepts an address; it must throw Exception to refuse it.
    // Every address goes through it after the control's own checks. Tests use it to make the
    // control refuse an address it would otherwise load.
    using NavigationCheck = std::function<void(const QUrl &)>;
    static void setNavigationCheck(NavigationCheck check);

    explicit TWebBrowser(QWidget *parent = nullptr);

    TAlign Align() const { return m_align; }
    void setAlign(TAlign align);

    // Makes the browser visible and asks each parent to show it, which brings its sheet to the
    // front of its page control.
    void Show();

    // Starts loading an absolute http or https address and returns at once. Throws Exception
    // when the control refuses the address.
    void Navigate(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillParent();

    TAlign m_align = alNone;
};
