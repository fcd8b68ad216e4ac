#include "Unit12.h"

#include "components/TApplication.h"
#include "components/TCTrayIcon.h"
#include "components/TImageList.h"
#include "components/TdxSkinController.h"
#include "components/TWebBrowser.h"

TForm12 *Form12 = nullptr;

namespace {

// The maker's site and the two search engines. Every address the program opens is here.
const QString makerDomain = QStringLiteral("zorvane.com");
const QString makerWwwHost = QStringLiteral("www.zorvane.com");
const QString tavimoraSiteHost = QStringLiteral("tavimora.zorvane.com");
const QString baiduSearchHost = QStringLiteral("www.baidu.com");
const QString soSearchHost = QStringLiteral("www.so.com");

QString httpAddress(const QString &host, const QString &pathAndQuery)
{
    return QStringLiteral("http://") + host + pathAndQuery;
}

} // namespace

TForm12::TForm12(QWidget *parent)
    : TForm(parent)
{
    setupUi(this);
    // The form hands its browsers what every browser of the program shares.
    for (TWebBrowser *browser : {wb1, wb2, wb3, wb4, wb5})
        browser->setSession(TApplication::current()->webSession());
    x = new TdxSkinController(this);
    x->setKind(TdxSkinController::lfStandard);
    x->setSkinName(QStringLiteral("Office2007Blue"));
    ImageList1 = new TImageList(this);
    CTrayIcon1 = new TCTrayIcon(this);
    CTrayIcon1->setHide(true);
    CTrayIcon1->setRestoreOn(TCTrayIcon::imMouseDown);
    CTrayIcon1->setPopupMenuOn(TCTrayIcon::imNone);
    CTrayIcon1->setIcons(ImageList1);
    CTrayIcon1->setAnimate(true);
    connect(CTrayIcon1, &TCTrayIcon::OnMinimize, this, &TForm12::CTrayIcon1Minimize);
    connect(CTrayIcon1, &TCTrayIcon::OnRestore, this, &TForm12::CTrayIcon1Restore);
    CTrayIcon1->setVisible(true);
    x->Loaded();
    CTrayIcon1->Loaded();

    setCaption(QStringLiteral("Tavimora--官网：") + httpAddress(makerWwwHost, QString()));
    setUpSiteTabs();
}

void TForm12::CTrayIcon1Minimize(QObject *)
{
    // A minimised window keeps its task-bar entry as long as it stays visible.
    if (!isVisible())
        setVisible(true);
}

void TForm12::CTrayIcon1Restore(QObject *)
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    Show();
}

void TForm12::setUpSiteTabs()
{
    const struct {
        TWebBrowser *browser;
        QString startPage;
    } sites[] = {
        // In this order; each browser brings its sheet forward as it starts.
        {wb2, httpAddress(makerWwwHost, QStringLiteral("/ogame_list/0_1.html?from=soft"))},
        {wb3, httpAddress(makerDomain, QStringLiteral("/url/g.htm"))},
        {wb4, httpAddress(baiduSearchHost, QStringLiteral("/s?wd=") + makerDomain)},
        {wb5, httpAddress(soSearchHost, QStringLiteral("/s?q=") + makerDomain)},
        {wb1, httpAddress(tavimoraSiteHost, QStringLiteral("/?from=soft"))},
    };
    for (const auto &site : sites) {
        site.browser->Show();
        site.browser->Navigate(site.startPage);
    }
    // Tab 1 is the one in front when the window shows, whatever the order above.
    pageControl->setActivePage(cxTabSheet1);
}
