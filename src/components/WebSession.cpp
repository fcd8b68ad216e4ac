#include "components/WebSession.h"

#include "browser/PagePrinter.h"
#include "components/DownloadsWindow.h"
#include "system/FreeMemory.h"
#include "system/PageProcesses.h"
#include "webservices/WebProfile.h"

#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

// How long the program, as it ends, waits for a PDF file that is still being written.
constexpr std::chrono::seconds pdfWrittenWithin{30};

} // namespace

WebSession::WebSession(QObject *parent)
    : QObject(parent), m_profile(std::make_unique<WebProfile>()), m_freeMemory(new FreeMemory(this)),
      m_pageProcesses(new PageProcesses(this))
{
    connect(m_profile->profile(), &QWebEngineProfile::downloadRequested, this, &WebSession::downloadRequested);
}

WebSession::~WebSession()
{
    // The pages go before the profile they use, and the profile before the lock on its folder.
    m_downloads.reset();
    // Pages of closed windows that were still printing: a PDF file being written is finished first.
    PagePrinter::finishHandedOverPages(this, pdfWrittenWithin);
    qDeleteAll(findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly));
    m_profile.reset();
}

QWebEngineProfile *WebSession::profile() const
{
    return m_profile->profile();
}

bool WebSession::isPersistent() const
{
    return m_profile->isPersistent();
}

void WebSession::releaseMemorySoon()
{
    m_freeMemory->releaseSoon();
}

void WebSession::downloadRequested(QWebEngineDownloadRequest *download)
{
    // Made on first use: most runs download nothing.
    if (!m_downloads)
        m_downloads = std::make_unique<DownloadsWindow>();
    m_downloads->offer(download);
}
