#pragma once

#include <QObject>

#include <memory>
#include <vector>

class DownloadsWindow;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class TForm;
class WebProfile;

// What every browser of the program shares, handed to each: the profile its pages use (with the
// lock on its folder), the downloads window, the windows pages open, the pages of closed windows
// that are still printing, and handing memory back to the system once the program is quiet after
// loads and closed windows. Destroyed after every
// view of the program's forms; it destroys its own windows and the downloads window before the
// profile they use.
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

    // Keeps a window a page opened, and frees it once it is closed.
    void adoptWindow(std::unique_ptr<TForm> window);

    // Something that frees memory happened (a page loaded, a window closed): once the program
    // has been quiet for a while, the memory it freed goes back to the system.
    void releaseMemorySoon();

private:
    void downloadRequested(QWebEngineDownloadRequest *download);
    void windowClosed(TForm *window);

    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<DownloadsWindow> m_downloads;
    std::vector<std::unique_ptr<TForm>> m_windows;
    QTimer *m_releaseMemory;
};
