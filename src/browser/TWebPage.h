#pragma once

#include "browser/PageDialog.h"

#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

#include <optional>

// A page as the program lets it behave: powerful features are refused except pointer lock,
// invalid certificates are refused, links for other programs open only with the user's yes,
// and script dialogs are the program's own, questions of the page's tab, with a way out of a
// page that opens them without end. A page out of sight never waits for the user: what it says
// is kept for later (saidWhileAway) and what it asks is answered "no". A page out of view is
// never frozen: its scripts still answer its connections (an online game's server drops a
// player that stops answering), and the engine slows its timers as it does for any hidden page.
class TWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    TWebPage(QWebEngineProfile *profile, QObject *parent);

    // Stops the page's further dialogs until it loads another document.
    void blockDialogs();

signals:
    // The page's script asked to print (window.print()) and may: in sight, within its dialogs.
    void printWanted();
    // What the page said, or asked and was answered "no", while out of sight, for the user to
    // read once it is in sight; offerBlocking: the user may stop its further dialogs there.
    void saidWhileAway(const QString &text, bool offerBlocking);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    void answerPermission(QWebEnginePermission permission);
#else
    void answerPermission(const QUrl &origin, QWebEnginePage::Feature feature);
#endif
    // A print request counts as one of the page's dialogs.
    void askToPrint();
    bool dialogAllowed() const { return !m_dialogsBlocked; }
    // From its second dialog on, a page's dialog offers to block the rest.
    bool offerBlocking() const { return m_dialogs >= 1; }
    void countDialog(bool blockFurther);
    struct Answer {
        bool accepted;
        QString value;
    };
    // Asks the user with a dialog of this page's tab while the page is in sight (see
    // PageQuestion) and counts the dialog. std::nullopt when the page is not in sight, or
    // leaves it before an answer: then kept is what the user reads of it later.
    std::optional<Answer> ask(PageDialog::Kind kind, const QUrl &origin, const QString &text, const QString &kept,
                              const QString &value = QString());

    int m_dialogs = 0;
    bool m_dialogsBlocked = false;
    // The engine does not wait for the answer to a print request: a page calling print() in a
    // loop asks again while the user is still answering, and those requests are dropped.
    bool m_askingToPrint = false;
};
