#pragma once

#include "components/TForm.h"

#include <memory>

class QTemporaryDir;
class QVBoxLayout;
class QWebEngineDownloadRequest;

// The program's downloads: each one asks where to save it and then shows its progress here.
class DownloadsWindow : public TForm
{
    Q_OBJECT

public:
    explicit DownloadsWindow(QWidget *parent = nullptr);
    ~DownloadsWindow() override;

    // Asks where to save the download and starts it there, or cancels it. A folder that cannot
    // be written is refused before anything is saved, and the user asked again. Must run inside
    // the engine's downloadRequested handler, which cancels what it does not accept.
    void offer(QWebEngineDownloadRequest *download);

    // The folder a download is offered in: the desktop's Downloads folder (made when the desktop
    // names one other than ~/Downloads that is missing), else ~/Downloads when it is there, else
    // the home folder.
    static QString downloadFolder();

private:
    void keepDialogSettingsForThisRun();

    QVBoxLayout *m_items;
    std::unique_ptr<QTemporaryDir> m_dialogSettings;
};
