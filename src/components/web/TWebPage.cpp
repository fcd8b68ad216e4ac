#include "components/web/TWebPage.h"

#include "components/web/PageDialog.h"

#include <QWebEngineCertificateError>
#include <QWebEngineView>

TWebPage::TWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &TWebPage::permissionRequested);
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    // A new document may open dialogs again.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_dialogs = 0;
        m_dialogsBlocked = false;
    });
}

void TWebPage::permissionRequested(const QUrl &origin, QWebEnginePage::Feature feature)
{
    // Games lock the pointer; nothing else a page may ask for is given.
    const bool grant = feature == QWebEnginePage::MouseLock;
    setFeaturePermission(origin, feature,
                         grant ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
}

void TWebPage::countDialog(bool blockFurther)
{
    ++m_dialogs;
    m_dialogsBlocked = blockFurther;
}

void TWebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!dialogAllowed())
        return;
    PageDialog dialog(PageDialog::Alert, securityOrigin, msg, QString(), offerBlocking(), QWebEngineView::forPage(this));
    dialog.exec();
    countDialog(dialog.blockFurther());
}

bool TWebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    if (!dialogAllowed())
        return false;
    PageDialog dialog(PageDialog::Confirm, securityOrigin, msg, QString(), offerBlocking(), QWebEngineView::forPage(this));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    countDialog(dialog.blockFurther());
    return accepted;
}

bool TWebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                const QString &defaultValue, QString *result)
{
    if (!dialogAllowed())
        return false;
    PageDialog dialog(PageDialog::Prompt, securityOrigin, msg, defaultValue, offerBlocking(), QWebEngineView::forPage(this));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    countDialog(dialog.blockFurther());
    if (accepted)
        *result = dialog.value();
    return accepted;
}
