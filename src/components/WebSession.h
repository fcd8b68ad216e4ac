#pragma once

#include <QObject>

#include <memory>

class DownloadsWindow;
class FreeMemory;
class PageProcesses;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class WebProfile;

// What every browser of the program shares, handed to each: the profile its pages use (with the
// lock on its folder), the processes they run in, the downloads window, the pages of closed
// windows that are still printing, and handing memory back to the system once the program is
// quiet after loads and closed windows.
// Destroyed after every view of the program's forms (TApplication owns them, the windows pages
// open included); it destroys the downloads window and the printing pages before the profile they
// use.
class WebSession : public QObject
{
    Q_OBJECT

public:
    explicit WebSession(QObject *parent = nullptr);
    ~WebSession() override;

    QWebEngineProfile *profile() const;
    // False when this copy runs on a private profile (another copy has the folder, or it cannot
    // be written).
    bool isPersistent() const;
    // The processes the profile's pages run in, for ending one that hung.
    PageProcesses *pageProcesses() const { return m_pageProcesses; }

    // Something that frees memory happened (a page loaded, a window closed): once the program
    // has been quiet for a while, the memory it freed goes back to the system.
    void releaseMemorySoon();

private:
    void downloadRequested(QWebEngineDownloadRequest *download);

    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<DownloadsWindow> m_downloads;
    FreeMemory *m_freeMemory;
    PageProcesses *m_pageProcesses;
};
