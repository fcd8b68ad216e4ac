#include "browser/TWebPage.h"

#include "browser/PageDialog.h"
#include "browser/PageQuestion.h"
#include "browser/PageSight.h"
#include "webservices/EngineQuirks.h"

#include <QMessageBox>
#include <QScopedValueRollback>

#include <QWebEngineCertificateError>
#include <QWebEngineView>

namespace {

// What the user reads of a question a page asked while out of sight.
QString unansweredQuestion(const QUrl &origin, const QString &question)
{
    return PageDialog::caption(origin) + QLatin1String("\n\n") + question + QLatin1String("\n\n")
        + TWebPage::tr("此网页在后台时提出了这个问题，已回答“取消”。");
}

} // namespace

TWebPage::TWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this, &TWebPage::answerPermission);
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &TWebPage::answerPermission);
#endif
    connect(this, &QWebEnginePage::printRequested, this, &TWebPage::askToPrint);
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    // A new document may open dialogs again.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_dialogs = 0;
        m_dialogsBlocked = false;
    });
}

// Games lock the pointer; nothing else a page may ask for is given (location, camera,
// microphone, notifications, screen capture, and from Qt 6.8 on the clipboard and local fonts).
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void TWebPage::answerPermission(QWebEnginePermission permission)
{
    if (permission.permissionType() == QWebEnginePermission::PermissionType::MouseLock)
        permission.grant();
    else
        permission.deny();
}
#else
void TWebPage::answerPermission(const QUrl &origin, QWebEnginePage::Feature feature)
{
    const bool grant = feature == QWebEnginePage::MouseLock;
    setFeaturePermission(origin, feature,
                         grant ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
}
#endif

void TWebPage::countDialog(bool blockFurther)
{
    ++m_dialogs;
    m_dialogsBlocked = blockFurther;
}

void TWebPage::blockDialogs()
{
    m_dialogsBlocked = true;
}

std::optional<TWebPage::Answer> TWebPage::ask(PageDialog::Kind kind, const QUrl &origin, const QString &text,
                                              const QString &kept, const QString &value)
{
    // The leave-page question is the engine's, not the page's: it neither counts nor offers blocking.
    const bool counted = kind != PageDialog::LeavePage;
    const bool offer = counted && offerBlocking();
    QWebEngineView *view = QWebEngineView::forPage(this);
    std::optional<Answer> answer;
    // Made only for a page in sight: one away may call without end, and is answered at once.
    if (PageSight::inSight(view)) {
        PageDialog dialog(kind, origin, text, value, offer, view);
        if (const std::optional<int> result = PageQuestion::ask(dialog, view)) {
            answer = Answer{*result == QDialog::Accepted, dialog.value()};
            if (counted)
                countDialog(dialog.blockFurther());
        }
    }
    if (!answer) {
        if (counted)
            countDialog(false);
        emit saidWhileAway(kept, offer);
    }
    return answer;
}

void TWebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!dialogAllowed())
        return;
    // Out of sight the page goes on at once; the user reads the message when it is in sight.
    ask(PageDialog::Alert, securityOrigin, msg, PageDialog::caption(securityOrigin) + QLatin1String("\n\n") + msg);
}

bool TWebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks whether to leave a page that wants to be asked, through here too.
    if (EngineQuirks::isLeavePageQuestion(msg)) {
        // A page whose dialogs the user stopped cannot keep the user either. Out of sight it
        // stays: that keeps what the user did in the page, which the user may leave later.
        if (!dialogAllowed())
            return true;
        const auto answer = ask(PageDialog::LeavePage, securityOrigin, tr("要离开此网页吗？你所做的更改可能不会保存。"),
                                tr("此网页在后台时要离开，为免丢失你所做的更改，已留在此页。"));
        return answer && answer->accepted;
    }
    if (!dialogAllowed())
        return false;
    const auto answer = ask(PageDialog::Confirm, securityOrigin, msg, unansweredQuestion(securityOrigin, msg));
    return answer && answer->accepted;
}

bool TWebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                const QString &defaultValue, QString *result)
{
    if (!dialogAllowed())
        return false;
    const auto answer = ask(PageDialog::Prompt, securityOrigin, msg, unansweredQuestion(securityOrigin, msg),
                            defaultValue);
    if (!answer || !answer->accepted)
        return false;
    *result = answer->value;
    return true;
}

void TWebPage::askToPrint()
{
    if (!dialogAllowed() || m_askingToPrint)
        return;
    const QScopedValueRollback<bool> asking(m_askingToPrint, true);
    const QString kept = PageDialog::caption(url()) + QLatin1String("\n\n") + tr("此网页在后台时要打印，没有打印。");
    // From its second dialog on, the page is asked about first, with a way to stop its dialogs.
    if (offerBlocking()) {
        const auto answer = ask(PageDialog::Confirm, url(), tr("此网页要打印。要打开打印对话框吗？"), kept);
        if (!answer || !answer->accepted)
            return;
    } else {
        countDialog(false);
        if (!PageSight::inSight(QWebEngineView::forPage(this))) {
            emit saidWhileAway(kept, false);
            return;
        }
    }
    emit printWanted();
}

bool TWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    static const QStringList webSchemes = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"), QStringLiteral("data"),
        QStringLiteral("blob"), QStringLiteral("qrc"),
    };
    const QString scheme = url.scheme().toLower();
    if (webSchemes.contains(scheme))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // Pages never reach the user's files.
    if (scheme == QLatin1String("file"))
        return false;
    // A link for another program (mail, chat): the engine passes it here only after a click,
    // and it is opened with the system's program only with the user's yes.
    const QString link = url.toDisplayString().left(300);
    QWebEngineView *view = QWebEngineView::forPage(this);
    std::optional<int> answer;
    if (PageSight::inSight(view)) {
        QMessageBox question(QMessageBox::Question, tr("打开外部程序"),
                             tr("此网页要用系统中的程序打开“%1:”链接：\n%2\n\n要打开吗？").arg(scheme, link),
                             QMessageBox::Yes | QMessageBox::No, view);
        question.setDefaultButton(QMessageBox::No);
        question.setTextFormat(Qt::PlainText);
        answer = PageQuestion::ask(question, view);
    }
    if (!answer)
        emit saidWhileAway(tr("此网页在后台时要用系统中的程序打开“%1:”链接，没有打开：\n%2").arg(scheme, link), false);
    return answer == QMessageBox::Yes;
}
